// The library's one export.
#include "abi/ClassTable.h"
#include "termhoard.h"

extern "C" void STDAPICALLTYPE NewTermhoard(iTermhoard** variable) {
    if (variable == nullptr) return;  // nowhere to put a bag: nothing to do
    com::CreateByName(variable, "cTermhoard", IID_iTermhoard);
}
