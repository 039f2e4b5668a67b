/*
 * Gives each operation the text that heads its table row and names its measure in the CSV; a value
 * without a name of its own comes out as "?".
 */
#include "Operation.h"

const char* OperationName(Operation operation) {
    switch (operation) {
        case Operation::AddNew: return "Add new";
        case Operation::AddPresent: return "Add present";
        case Operation::FindHit: return "Find hit";
        case Operation::FindMiss: return "Find miss";
        case Operation::Item: return "Item";
        case Operation::Clear: return "Clear";
        case Operation::Refill: return "Refill after Clear";
        case Operation::ClearRefill: return "Clear+refill";
        case Operation::Destroy: return "Destroy full";
        case Operation::EmptyCall: return "Count (empty slot call)";
        case Operation::HandleCopy: return "SysAllocStringByteLen+SysFreeString";
        // Listed in place of a default, so that a compiler can still warn about an enumerator
        // without a name.
        case Operation::Count: break;
    }
    return "?";
}
