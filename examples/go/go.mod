module termhoard.example/listwords

go 1.19
