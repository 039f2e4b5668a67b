/* Where the tests find the library: beside the test program, as an
   application ships it. */
#ifndef TERMHOARD_TESTS_LIBRARY_FILE_H
#define TERMHOARD_TESTS_LIBRARY_FILE_H

#define TERMHOARD_DLL_NAME "Termhoard.dll"

/* The full path of Termhoard.dll beside this program; 0 if it does not fit. */
int LibraryFilePath(char* path, unsigned size);

#endif
