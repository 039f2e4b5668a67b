/* What the process has committed for itself: the sum of its private
   committed regions, heaps and large blocks alike. Cheap even when the heaps
   hold tens of millions of blocks. */
#ifndef TERMHOARD_RELIABILITY_PROCESS_MEMORY_H
#define TERMHOARD_RELIABILITY_PROCESS_MEMORY_H

double CommittedMebibytes(void);
/* The top of the address space this process may use. */
double AddressSpaceMebibytes(void);

#endif
