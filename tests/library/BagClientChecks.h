/* What every client of Termhoard.dll may rely on, checked through the raw
   slot tables: each slot of iTermhoard, the identity and reference-counting
   rules, the class factory, byte-exact strings, and the export's handling of
   its variable. newTermhoard is the export, however the client reached it. */
#ifndef TERMHOARD_TESTS_BAG_CLIENT_CHECKS_H
#define TERMHOARD_TESTS_BAG_CLIENT_CHECKS_H

#include "termhoard.h"

void RunBagClientChecks(NewTermhoardFunction newTermhoard);

#endif
