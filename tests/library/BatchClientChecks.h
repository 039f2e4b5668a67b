/* What a client of the batch face iTermhoard3 may rely on, through the raw
   slot tables: one pointer for every id, batches that answer as the single
   calls of the bytes face do, and callers' errors that change and write
   nothing. newTermhoard is the export, however the client reached it. */
#ifndef TERMHOARD_TESTS_BATCH_CLIENT_CHECKS_H
#define TERMHOARD_TESTS_BATCH_CLIENT_CHECKS_H

#include "termhoard.h"

void RunBatchClientChecks(NewTermhoardFunction newTermhoard);

#endif
