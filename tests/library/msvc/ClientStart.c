/* The entry point, in place of the C runtime's start-up code: ucrtbase.dll
   sets itself up when it is loaded, so main can run at once, and exit
   flushes the streams before the process ends. */
#include <stdlib.h>

int main(void);

void ClientStart(void) { exit(main()); }
