// The library's one export.
#include "abi/ClassTable.h"
#include "termhoard.h"

extern "C" void STDAPICALLTYPE NewTermhoard(iTermhoard** variable) {
    com::CreateByName(variable, "cTermhoard", IID_iTermhoard);
}
