// Termhoard.dll called as languages without its header call it: a generic
// caller that knows nothing but the type library (name, function
// description, DispCallFunc), and late binding through the system's standard
// IDispatch over the library's description of iTermhoard. One table of calls
// runs through each and through the slots directly, on real bags.
#include "TypeLibrary.h"

#include <gtest/gtest.h>

#include <climits>
#include <cstdio>
#include <memory>
#include <vector>

namespace {

using namespace std::string_literals;

// How a row's argument is passed: kText as the address of a string variable, kNullHandle as the
// address of a string variable that holds null, kIndex as the address of a number. DispatchCaller
// goes by this value, SlotCaller by the operation's name and TypeLibraryCaller by the described
// parameter types.
enum class Argument { kNone, kText, kNullHandle, kIndex };

struct Call {
    const wchar_t* operation;
    Argument argument;
    // A std::string carries its length, so zero bytes survive. A literal with an inner zero needs
    // the s suffix for that: "a\0b" without it would arrive as the single byte 61.
    std::string text;
    int32_t index;
    // What the call returns, in OutcomeText's words.
    std::string expected;
};

// The result of a call in words, so that any two can be compared and a
// difference shows both: "nothing", "I4 -1", "BSTR null", "BSTR 61 00 62".
std::string NumberText(int32_t number) { return "I4 " + std::to_string(number); }

// Puts a space before each byte, so the result can follow a word such as "BSTR" directly, and zero
// bytes add nothing at all.
std::string HexBytes(const void* bytes, size_t length) {
    std::string words;
    for (size_t i = 0; i < length; ++i) {
        char byte[4];
        // The four chars hold the space, two digits and the terminating zero. Reading through
        // unsigned char keeps FF from being sign-extended to ffffffff, which would not fit.
        std::snprintf(byte, sizeof byte, " %02x", unsigned(static_cast<const unsigned char*>(bytes)[i]));
        words += byte;
    }
    return words;
}

// Keeps a null handle apart from an allocated string of length zero, which many string functions
// treat alike. It reads the string without freeing it, so the caller still owns it.
std::string TextOutcome(BSTR text) {
    if (text == nullptr) return "BSTR null";
    // The length is taken in bytes, because odd lengths occur: 61 00 62 has 3 bytes, while a count
    // in wide characters would give 1 and lose the last byte.
    const unsigned length = SysStringByteLen(text);
    return length == 0 ? "BSTR (empty allocation)" : "BSTR" + HexBytes(text, length);
}

// Reads the variant and leaves it as it is. A caller that received a string in it clears it
// afterwards.
std::string OutcomeText(const VARIANT& result) {
    switch (V_VT(&result)) {
        case VT_EMPTY: return "nothing";
        case VT_I4: return NumberText(V_I4(&result));
        case VT_BSTR: return TextOutcome(V_BSTR(&result));
        default: return "vt" + std::to_string(V_VT(&result));
    }
}

// Zero and high bytes, odd lengths, the null handle (the empty string), and
// indices in range, at the end and beyond it.
const std::vector<Call>& CallTable() {
    // The rows run in order on one bag that starts empty, so expectations build on earlier rows.
    // The three distinct texts get 0, 1 and 2, and adding 61 00 62 again answers 0, so Count then
    // gives 3. Contains is expected to answer 0 for 61 00 62 00 but -1 for 61 00 62, although the
    // latter is what Item 0 returns. After Clear the numbering restarts: ff fe 80 had index 1
    // before and gets 0 in the last row. Inserting or moving a row can change the answers below
    // it.
    static const std::vector<Call> calls = {
        {L"Count", Argument::kNone, "", 0, "I4 0"},
        {L"Add", Argument::kText, "a\0b"s, 0, "I4 0"},
        {L"Add", Argument::kText, "\xFF\xFE\x80", 0, "I4 1"},
        {L"Add", Argument::kNullHandle, "", 0, "I4 2"},
        {L"Add", Argument::kText, "a\0b"s, 0, "I4 0"},
        {L"Find", Argument::kText, "\xFF\xFE\x80", 0, "I4 1"},
        {L"Find", Argument::kNullHandle, "", 0, "I4 2"},
        {L"Find", Argument::kText, "a", 0, "I4 -1"},
        {L"Contains", Argument::kText, "a\0b"s, 0, "I4 -1"},
        {L"Contains", Argument::kText, "a\0b\0"s, 0, "I4 0"},
        {L"Count", Argument::kNone, "", 0, "I4 3"},
        {L"Item", Argument::kIndex, "", 0, "BSTR 61 00 62"},
        {L"Item", Argument::kIndex, "", 1, "BSTR ff fe 80"},
        {L"Item", Argument::kIndex, "", 2, "BSTR null"},
        {L"Item", Argument::kIndex, "", 3, "BSTR null"},
        {L"Item", Argument::kIndex, "", -1, "BSTR null"},
        {L"Item", Argument::kIndex, "", INT_MIN, "BSTR null"},
        {L"Clear", Argument::kNone, "", 0, "nothing"},
        {L"Count", Argument::kNone, "", 0, "I4 0"},
        {L"Find", Argument::kText, "a\0b"s, 0, "I4 -1"},
        {L"Item", Argument::kIndex, "", 0, "BSTR null"},
        {L"Add", Argument::kText, "\xFF\xFE\x80", 0, "I4 0"},
    };
    return calls;
}

// Names a row in failure messages, with its bytes in hex because they need not be printable.
std::string Describe(const Call& call) {
    std::string words = Utf8(call.operation);
    switch (call.argument) {
        case Argument::kNone: break;
        case Argument::kText: words += "(" + HexBytes(call.text.data(), call.text.size()) + " )"; break;
        case Argument::kNullHandle: words += "(null handle)"; break;
        case Argument::kIndex: words += "(" + std::to_string(call.index) + ")"; break;
    }
    return words;
}

// The variables a call's argument points at; the call may only read them.
class Arguments {
public:
    // Allocates a string for kText alone. For the other kinds text_ stays null, which is just what
    // a kNullHandle row needs: a valid address with a null handle behind it.
    explicit Arguments(const Call& call) : index_(call.index) {
        if (call.argument == Argument::kText) {
            // The byte-length form copies the bytes unconverted, so inner zeros and odd lengths
            // reach the bag as the table has them.
            text_ = SysAllocStringByteLen(call.text.data(), UINT(call.text.size()));
        }
        // Two records for two kinds of damage: the copied handle reveals that the variable was
        // overwritten, the words reveal that the string was changed in place.
        textBefore_ = text_;
        textBytes_ = TextOutcome(text_);
    }
    Arguments(const Arguments&) = delete;
    Arguments& operator=(const Arguments&) = delete;
    ~Arguments() {
        // These checks run when the object goes out of scope, which in RunTable is at the end of
        // the row, after the call has returned.
        EXPECT_EQ(text_, textBefore_) << "the string variable was written";
        EXPECT_EQ(TextOutcome(text_), textBytes_) << "the string was changed";
        // Frees the remembered handle rather than text_, so the string allocated here is the one
        // released even if the call had written another handle into the variable.
        SysFreeString(textBefore_);
    }

    BSTR* text() { return &text_; }
    int32_t* index() { return &index_; }
    // The expected number comes from the caller, since no second copy of the index is kept here as
    // there is for the string.
    void CheckIndexKept(int32_t before) const { EXPECT_EQ(index_, before) << "the index variable was written"; }

private:
    BSTR text_ = nullptr;
    BSTR textBefore_ = nullptr;
    std::string textBytes_;
    int32_t index_;
};

// One way of reaching a bag. Implementations describe results in the same words, so the lists from
// RunTable can be compared row by row. A route that fails answers with a sentence instead, which
// matches no expected outcome and so fails that row.
class Caller {
public:
    virtual ~Caller() = default;
    // Runs the call on this caller's bag and tells what came back.
    virtual std::string Run(const Call& call, Arguments& arguments) = 0;
};

// The C++ view of the header: each slot by name.
class SlotCaller : public Caller {
public:
    // Keeps a plain pointer and takes no reference, so the bag must stay alive while this caller
    // is used.
    explicit SlotCaller(iTermhoard* bag) : bag_(bag) {}
    std::string Run(const Call& call, Arguments& arguments) override {
        // Copied into a wstring so that == compares characters and not the addresses of two
        // literals.
        const std::wstring operation = call.operation;
        if (operation == L"Add") return NumberText(bag_->Add(arguments.text()));
        if (operation == L"Clear") {
            bag_->Clear();
            return "nothing";
        }
        if (operation == L"Contains") return NumberText(bag_->Contains(arguments.text()));
        if (operation == L"Count") return NumberText(bag_->Count());
        if (operation == L"Find") return NumberText(bag_->Find(arguments.text()));
        if (operation == L"Item") {
            // The returned string belongs to this side. Its words are taken before it is freed,
            // and freeing a null handle does nothing.
            BSTR text = bag_->Item(arguments.index());
            std::string outcome = TextOutcome(text);
            SysFreeString(text);
            return outcome;
        }
        return "no such slot";
    }

private:
    iTermhoard* bag_;
};

// Everything from the type library: the function by name, its slot offset,
// calling convention and types from its description, the call through
// DispCallFunc. Pointer parameters get the address of the argument variable
// of their pointee's type.
class TypeLibraryCaller : public Caller {
public:
    // The two arguments must match: bag has to point at the very interface that description
    // describes, because the slot offsets are applied to the table found through that pointer.
    // Neither is referenced here, so both must outlive this object.
    TypeLibraryCaller(void* bag, ITypeInfo* description) : bag_(bag), description_(description) {}
    std::string Run(const Call& call, Arguments& arguments) override {
        // The function is looked up anew for each call, so a row tests the way from name to slot
        // and not just the slot.
        const int index = FunctionIndexByName(description_, call.operation);
        if (index < 0) return "no such function";
        FunctionDescription function(description_, UINT(index));
        if (!function) return "no description";
        std::vector<VARTYPE> types;
        // Sized once before the loop, because pointers collects the addresses of its elements and
        // a growing vector would move them. The three vectors run in parallel, one entry per
        // parameter, in declaration order.
        std::vector<VARIANTARG> values(size_t(function->cParams));
        std::vector<VARIANTARG*> pointers;
        for (SHORT i = 0; i < function->cParams; ++i) {
            const TYPEDESC& type = function->lprgelemdescParam[i].tdesc;
            // A parameter passed by value ends the attempt here, before lptdesc is read, which is
            // meaningful for pointer types.
            if (type.vt != VT_PTR) return "parameter " + std::to_string(i) + " is not by reference";
            const VARTYPE pointee = type.lptdesc->vt;
            VariantInit(&values[size_t(i)]);
            // With VT_BYREF the variant holds an address, and that address is what the slot
            // receives. A described BSTR* thus becomes VT_BYREF | VT_BSTR with the address of the
            // string variable.
            V_VT(&values[size_t(i)]) = VARTYPE(VT_BYREF | pointee);
            if (pointee == VT_BSTR) {
                V_BSTRREF(&values[size_t(i)]) = arguments.text();
            } else if (pointee == VT_I4) {
                // LONG and int32_t have the same width on Windows but are distinct types, hence
                // the cast.
                V_I4REF(&values[size_t(i)]) = reinterpret_cast<LONG*>(arguments.index());
            } else {
                return "parameter " + std::to_string(i) + " of type " + TypeText(description_, type);
            }
            types.push_back(V_VT(&values[size_t(i)]));
            pointers.push_back(&values[size_t(i)]);
        }
        // DispCallFunc expects VT_EMPTY for a function that returns nothing. The result then stays
        // VT_EMPTY, which OutcomeText words as "nothing", the outcome that the Clear row expects.
        const VARTYPE resultType = function->elemdescFunc.tdesc.vt == VT_VOID ? VARTYPE(VT_EMPTY)
                                                                            : function->elemdescFunc.tdesc.vt;
        VARIANT result;
        VariantInit(&result);
        // The slot is found by its byte offset in the bag's table, and the calling convention
        // comes from the description as well. S_OK says that the call was made; what the slot
        // answered is in result.
        const HRESULT called = DispCallFunc(bag_, function->oVft, function->callconv, resultType,
                                            UINT(function->cParams), types.data(), pointers.data(), &result);
        if (called != S_OK) return "DispCallFunc failed: " + std::to_string(called);
        std::string outcome = OutcomeText(result);
        VariantClear(&result);  // the string it returned is ours
        return outcome;
    }

private:
    void* bag_;
    ITypeInfo* description_;
};

// Late binding: the system's standard IDispatch over iTermhoard's
// description, each call by name, string and index by reference.
// Invokes the method called name with these arguments, as a late-binding
// caller does, and tells what came back.
std::string InvokeByName(IDispatch* dispatch, const wchar_t* name, DISPPARAMS& parameters) {
    // The same two steps for any method: the name gives the member id, and the id is invoked. The
    // caller keeps the variants behind parameters alive until this returns.
    DISPID member = DISPID_UNKNOWN;
    LPOLESTR names[] = {const_cast<LPOLESTR>(name)};
    if (dispatch->GetIDsOfNames(IID_NULL, names, 1, LOCALE_USER_DEFAULT, &member) != S_OK) return "unknown name";
    VARIANT result;
    VariantInit(&result);
    // Receives details if the invocation raises an exception. The outcome reports just the
    // HRESULT, so a failing row shows that number.
    EXCEPINFO exception = {};
    UINT wrongArgument = 0;
    const HRESULT invoked = dispatch->Invoke(member, IID_NULL, LOCALE_USER_DEFAULT, DISPATCH_METHOD, &parameters,
                                             &result, &exception, &wrongArgument);
    if (invoked != S_OK) return "Invoke failed: " + std::to_string(invoked);
    std::string outcome = OutcomeText(result);
    // Releases a returned string after its words were taken; for a number or an empty result there
    // is nothing to free.
    VariantClear(&result);
    return outcome;
}

// Builds its variant from the row's Argument and consults no description itself. Matching that
// variant to the slot's parameter is left to the dispatch object, which is what these rows
// exercise.
class DispatchCaller : public Caller {
public:
    explicit DispatchCaller(IDispatch* dispatch) : dispatch_(dispatch) {}
    std::string Run(const Call& call, Arguments& arguments) override {
        // Declared outside the branches because parameters points at it until the invocation is
        // over.
        VARIANTARG argument;
        VariantInit(&argument);
        // Starts with zero arguments, which is right for kNone rows such as Count and Clear; the
        // branches below raise the count to 1.
        DISPPARAMS parameters = {&argument, nullptr, 0, 0};
        if (call.argument == Argument::kText || call.argument == Argument::kNullHandle) {
            V_VT(&argument) = VT_BYREF | VT_BSTR;
            // Text and null handle take the same path. They differ in what the variable contains,
            // not in how it is passed.
            V_BSTRREF(&argument) = arguments.text();
            parameters.cArgs = 1;
        } else if (call.argument == Argument::kIndex) {
            V_VT(&argument) = VT_BYREF | VT_I4;
            V_I4REF(&argument) = reinterpret_cast<LONG*>(arguments.index());
            parameters.cArgs = 1;
        }
        return InvokeByName(dispatch_, call.operation, parameters);
    }

private:
    IDispatch* dispatch_;
};

// Runs the whole table on the caller's bag, which must be empty at the start. A second run on the
// same bag would fail at its first row: the last Add leaves one text behind, so Count would give 1
// instead of 0.
std::vector<std::string> RunTable(Caller& caller) {
    std::vector<std::string> outcomes;
    for (const Call& call : CallTable()) {
        // Fresh variables for each row, so nothing a call does to them can reach the next one.
        // They are checked and freed at the end of the iteration.
        Arguments arguments(call);
        outcomes.push_back(caller.Run(call, arguments));
        arguments.CheckIndexKept(call.index);
    }
    return outcomes;
}

// Loads the DLL and its type library for each test and unloads them afterwards. Bags are locals of
// the test bodies and so are released before TearDown frees the module that holds their code.
class LateBinding : public ::testing::Test {
protected:
    void SetUp() override {
        // Must come first: the entry point below is looked up in this module, and bags need its
        // code to stay loaded. A failed assertion skips the test body, but TearDown still runs.
        library_ = LoadLibraryW(LibraryPath().c_str());
        ASSERT_NE(library_, nullptr);
        // Through a function type without parameters, which any function
        // pointer converts to and from without a warning.
        newTermhoard_ = reinterpret_cast<NewTermhoardFunction>(
            reinterpret_cast<void (*)()>(GetProcAddress(library_, "NewTermhoard")));
        ASSERT_NE(newTermhoard_, nullptr);
        types_ = LoadTermhoardTypeLib();
        ASSERT_TRUE(types_);
        // Describes iTermhoard alone. The tests for iTermhoard2 and iTermhoard3 fetch their own
        // descriptions from types_.
        ASSERT_EQ(types_->GetTypeInfoOfGuid(IID_iTermhoard, description_.put()), S_OK);
    }
    void TearDown() override {
        // Released by hand, because the members' destructors would run only after TearDown, when
        // the library is already freed.
        description_.reset();
        types_.reset();
        // The handle is still null if LoadLibraryW failed in SetUp.
        if (library_ != nullptr) FreeLibrary(library_);
    }

    com::InterfacePtr<iTermhoard> NewBag() {
        com::InterfacePtr<iTermhoard> bag;
        newTermhoard_(bag.put());
        // A fatal ASSERT needs a function returning void, so this one just records the failure.
        // The tests check the returned pointer themselves before using it.
        EXPECT_TRUE(bag) << "NewTermhoard gave no bag";
        return bag;
    }

    HMODULE library_ = nullptr;
    NewTermhoardFunction newTermhoard_ = nullptr;
    com::InterfacePtr<ITypeLib> types_;
    com::InterfacePtr<ITypeInfo> description_;
};

// Runs the same table on two separate bags. The slot calls are held against the expected words and
// the described calls against the slot calls, so a failure tells whether the bag or the
// description is off.
TEST_F(LateBinding, GenericCallerAgreesWithSlotCalls) {
    com::InterfacePtr<iTermhoard> slotBag = NewBag();
    ASSERT_TRUE(slotBag);
    SlotCaller slots(slotBag.get());
    const std::vector<std::string> direct = RunTable(slots);

    // The bag for the generic caller comes from the module entry too.
    com::InterfacePtr<iTermhoard> genericBag;
    {
        // Lives in an inner block so that the module's type information is gone before the table
        // runs; genericBag is declared outside to survive it.
        com::InterfacePtr<ITypeInfo> module = ModuleOf(types_.get());
        ASSERT_TRUE(module) << "no module in the library";
        const int index = FunctionIndexByName(module.get(), L"NewTermhoard");
        ASSERT_GE(index, 0);
        // Declared after module and therefore destroyed before it, as it must be, since it
        // releases its description through that type info.
        FunctionDescription function(module.get(), UINT(index));
        void* entry = nullptr;
        // Asks the type library for the export's address, so the DLL name and entry recorded in
        // the module description are tested too, independently of GetProcAddress in SetUp.
        ASSERT_EQ(module->AddressOfMember(function->memid, INVOKE_FUNC, &entry), S_OK);
        VARIANTARG variable;
        VariantInit(&variable);
        // The parameter is an iTermhoard**. For the call only the address counts, so it travels as
        // a reference to an IUnknown pointer, and the entry writes the new bag straight into
        // genericBag.
        V_VT(&variable) = VT_BYREF | VT_UNKNOWN;
        V_UNKNOWNREF(&variable) = reinterpret_cast<IUnknown**>(genericBag.put());
        VARTYPE types[] = {V_VT(&variable)};
        VARIANTARG* values[] = {&variable};
        VARIANT nothing;
        VariantInit(&nothing);
        // No instance: DispCallFunc takes the offset as the function's address.
        ASSERT_EQ(DispCallFunc(nullptr, reinterpret_cast<ULONG_PTR>(entry), function->callconv, VT_EMPTY, 1,
                               types, values, &nothing),
                  S_OK);
        ASSERT_TRUE(genericBag) << "no bag through the module entry";
    }
    TypeLibraryCaller generic(genericBag.get(), description_.get());
    const std::vector<std::string> described = RunTable(generic);

    for (size_t row = 0; row < CallTable().size(); ++row) {
        // Adds the row number and the call in words to any failure below, which would otherwise
        // show two outcomes without their cause.
        SCOPED_TRACE("call " + std::to_string(row) + ": " + Describe(CallTable()[row]));
        EXPECT_EQ(direct[row], CallTable()[row].expected) << "through the slot";
        EXPECT_EQ(described[row], direct[row]) << "through the type library";
    }
}

// The third route through the same table: a dispatch object supplied by the system turns names and
// variants into slot calls on the bag.
TEST_F(LateBinding, StandardDispatchInvokesByName) {
    com::InterfacePtr<iTermhoard> bag = NewBag();
    ASSERT_TRUE(bag);
    com::InterfacePtr<IUnknown> standard;
    // The object calls bag through the offsets in description_, so the pointer and the description
    // must be of the same interface. The bag is declared earlier and so is released after both
    // dispatch pointers.
    ASSERT_EQ(CreateStdDispatch(nullptr, bag.get(), description_.get(), standard.put()), S_OK);
    // CreateStdDispatch hands out an IUnknown; the IDispatch has to be asked for.
    com::InterfacePtr<IDispatch> dispatch;
    ASSERT_EQ(standard->QueryInterface(IID_IDispatch, dispatch.put_void()), S_OK);

    DispatchCaller late(dispatch.get());
    const std::vector<std::string> invoked = RunTable(late);
    for (size_t row = 0; row < CallTable().size(); ++row) {
        SCOPED_TRACE("call " + std::to_string(row) + ": " + Describe(CallTable()[row]));
        EXPECT_EQ(invoked[row], CallTable()[row].expected);
    }

    DISPID member = 0;
    LPOLESTR unknown[] = {const_cast<LPOLESTR>(L"Remove")};
    // A name that the description lacks must be refused, which shows that names are really looked
    // up.
    EXPECT_EQ(dispatch->GetIDsOfNames(IID_NULL, unknown, 1, LOCALE_USER_DEFAULT, &member), DISP_E_UNKNOWNNAME);
    // The bag itself still answers no IDispatch: the dispatch is the system's.
    void* own = &member;
    // own starts out non-null, so the check after this one proves that the refusal cleared it.
    EXPECT_EQ(bag->QueryInterface(IID_IDispatch, &own), E_NOINTERFACE);
    EXPECT_EQ(own, nullptr);
}

// The bytes face's calls: plain bytes and a length in, the bag's own bytes
// and their length out.
struct BytesCall {
    const wchar_t* operation;
    // Passed without its own length: number is what the slot is told. This lets a row give 2 for
    // three bytes, or -1.
    std::string text;  // AddBytes, FindBytes, ContainsBytes
    int32_t number;    // their length, or ItemBytes's index
    std::string expected;
};

const std::vector<BytesCall>& BytesCallTable() {
    // These rows also build on each other, from an empty bag. The text with length -1 is refused
    // with -1 and takes no index. Two bytes of ff fe 80 are not found, since the whole text must
    // match. ItemBytes is expected to answer -1 for an index in range and 0 otherwise. Index 2 is
    // the empty text: "I4 -1," with nothing after it means an address that is not null and a
    // length of 0, unlike "null, 0" beyond the end.
    static const std::vector<BytesCall> calls = {
        {L"AddBytes", "a\0b"s, 3, "I4 0"},
        {L"AddBytes", "\xFF\xFE\x80", 3, "I4 1"},
        {L"AddBytes", "", 0, "I4 2"},
        {L"AddBytes", "a\0b"s, 3, "I4 0"},
        {L"AddBytes", "abc", -1, "I4 -1"},
        {L"FindBytes", "\xFF\xFE\x80", 3, "I4 1"},
        {L"FindBytes", "\xFF\xFE\x80", 2, "I4 -1"},
        {L"FindBytes", "", 0, "I4 2"},
        {L"ContainsBytes", "a\0b"s, 3, "I4 -1"},
        {L"ContainsBytes", "a\0b\0"s, 4, "I4 0"},
        {L"ItemBytes", "", 0, "I4 -1, 61 00 62"},
        {L"ItemBytes", "", 1, "I4 -1, ff fe 80"},
        {L"ItemBytes", "", 2, "I4 -1,"},
        {L"ItemBytes", "", 3, "I4 0, null, 0"},
        {L"ItemBytes", "", -1, "I4 0, null, 0"},
        {L"ItemBytes", "", INT_MIN, "I4 0, null, 0"},
    };
    return calls;
}

std::string DescribeBytes(const BytesCall& call) {
    return Utf8(call.operation) + "(" + HexBytes(call.text.data(), call.text.size()) + " ; " +
           std::to_string(call.number) + ")";
}

// What ItemBytes handed out, in words: the answer, the bytes at the address
// (or "null") and, for a null address, the length.
std::string LentOutcome(int32_t answer, const void* bytes, int32_t length) {
    std::string words = NumberText(answer) + ",";
    if (bytes == nullptr) return words + " null, " + std::to_string(length);
    // Tested before the cast to size_t, which would make a huge count of a negative length. The
    // starting value -7 would show up here if the slot had not written it.
    if (length < 0) return words + " length " + std::to_string(length);
    return words + HexBytes(bytes, size_t(length));
}

// Through the header's C++ declaration.
std::vector<std::string> RunBytesTable(iTermhoard2* bag) {
    // The outcomes are matched to rows by position, so each operation in the table has to hit
    // exactly one of the branches below. A new operation needs its own branch, or later rows would
    // shift.
    std::vector<std::string> outcomes;
    for (const BytesCall& call : BytesCallTable()) {
        const std::wstring operation = call.operation;
        const char* text = call.text.data();
        if (operation == L"AddBytes") outcomes.push_back(NumberText(bag->AddBytes(text, call.number)));
        if (operation == L"FindBytes") outcomes.push_back(NumberText(bag->FindBytes(text, call.number)));
        if (operation == L"ContainsBytes") outcomes.push_back(NumberText(bag->ContainsBytes(text, call.number)));
        if (operation == L"ItemBytes") {
            // Both variables begin with values that no row expects back. "null, 0" can therefore
            // come only from a slot that wrote both.
            const void* bytes = text;
            int32_t length = -7;
            const int32_t answer = bag->ItemBytes(call.number, &bytes, &length);
            outcomes.push_back(LentOutcome(answer, bytes, length));
        }
    }
    return outcomes;
}

// Everything from the type library's description of iTermhoard2: each
// parameter is given by its type, a byte pointer the call's bytes, a 32-bit
// value the call's number, a pointer to a pointer or to a 32-bit value the
// address of a variable to write.
std::string RunDescribed(void* bag, ITypeInfo* description, const BytesCall& call) {
    const int index = FunctionIndexByName(description, call.operation);
    if (index < 0) return "no such function";
    FunctionDescription function(description, UINT(index));
    if (!function) return "no description";
    // Starts as in RunBytesTable, at the call's own bytes, so a slot that writes nothing gives the
    // same words on both routes.
    const void* lent = call.text.data();
    int32_t length = -7;
    std::vector<VARIANTARG> values(size_t(function->cParams));
    std::vector<VARTYPE> types;
    std::vector<VARIANTARG*> pointers;
    for (SHORT i = 0; i < function->cParams; ++i) {
        const TYPEDESC& type = function->lprgelemdescParam[i].tdesc;
        // The type's text serves as the key, because it tells one level of pointer from two: UI1*
        // takes bytes in, UI1** gives an address out.
        const std::string shape = TypeText(description, type);
        VARIANTARG& value = values[size_t(i)];
        VariantInit(&value);
        if (shape == "I4") {
            V_VT(&value) = VT_I4;
            // The one number of the row fills the by-value parameter, be it a length or, for
            // ItemBytes, an index.
            V_I4(&value) = call.number;
        } else if (shape == "UI1*") {
            V_VT(&value) = VT_BYREF | VT_UI1;
            // The variant has no const form, hence the const_cast; the bytes are meant as input.
            V_UI1REF(&value) = reinterpret_cast<BYTE*>(const_cast<char*>(call.text.data()));
        } else if (shape == "UI1**") {
            V_VT(&value) = VT_BYREF | VT_UI1;  // any pointer travels as one
            V_BYREF(&value) = &lent;
        } else if (shape == "I4*") {
            V_VT(&value) = VT_BYREF | VT_I4;
            V_I4REF(&value) = reinterpret_cast<LONG*>(&length);
        } else {
            return "parameter " + std::to_string(i) + " of type " + shape;
        }
        types.push_back(V_VT(&value));
        pointers.push_back(&value);
    }
    VARIANT result;
    VariantInit(&result);
    // The described result type is passed on as it is. These functions return a 32-bit number, so
    // there is no void to turn into VT_EMPTY and no string to release afterwards.
    const HRESULT called = DispCallFunc(bag, function->oVft, function->callconv, function->elemdescFunc.tdesc.vt,
                                        UINT(function->cParams), types.data(), pointers.data(), &result);
    if (called != S_OK) return "DispCallFunc failed: " + std::to_string(called);
    // ItemBytes answers through three places: the result, the address and the length. The bytes
    // stay the bag's property, so they are read at once and not freed.
    if (std::wstring(call.operation) == L"ItemBytes") return LentOutcome(V_I4(&result), lent, length);
    return OutcomeText(result);
}

// The direct table runs to its end on one bag before the described calls start on the other. Those
// follow one per row in the same order, so both bags go through the same states.
TEST_F(LateBinding, GenericCallerReachesTheBytesFace) {
    com::InterfacePtr<ITypeInfo> description;
    ASSERT_EQ(types_->GetTypeInfoOfGuid(IID_iTermhoard2, description.put()), S_OK);
    com::InterfacePtr<iTermhoard> slotBag = NewBag();
    com::InterfacePtr<iTermhoard> genericBag = NewBag();
    ASSERT_TRUE(slotBag && genericBag);
    com::InterfacePtr<iTermhoard2> slotBytes, genericBytes;
    // The second interface is another face of the same bag, which is why Count on the first one
    // can check the result at the end.
    ASSERT_EQ(slotBag->QueryInterface(IID_iTermhoard2, slotBytes.put_void()), S_OK);
    ASSERT_EQ(genericBag->QueryInterface(IID_iTermhoard2, genericBytes.put_void()), S_OK);

    const std::vector<std::string> direct = RunBytesTable(slotBytes.get());
    for (size_t row = 0; row < BytesCallTable().size(); ++row) {
        const BytesCall& call = BytesCallTable()[row];
        SCOPED_TRACE("call " + std::to_string(row) + ": " + DescribeBytes(call));
        EXPECT_EQ(direct[row], call.expected) << "through the slot";
        EXPECT_EQ(RunDescribed(genericBytes.get(), description.get(), call), direct[row]) << "through the type library";
    }
    // Three distinct texts were added; the repeated one and the refused one must not have raised
    // the count.
    EXPECT_EQ(genericBag->Count(), 3);
}

// The standard dispatch over iTermhoard2's description: the bytes go by
// reference as unsigned chars, the length by value.
TEST_F(LateBinding, StandardDispatchTakesBytesByReference) {
    com::InterfacePtr<ITypeInfo> description;
    ASSERT_EQ(types_->GetTypeInfoOfGuid(IID_iTermhoard2, description.put()), S_OK);
    com::InterfacePtr<iTermhoard> bag = NewBag();
    ASSERT_TRUE(bag);
    com::InterfacePtr<iTermhoard2> bytes;
    ASSERT_EQ(bag->QueryInterface(IID_iTermhoard2, bytes.put_void()), S_OK);
    com::InterfacePtr<IUnknown> standard;
    ASSERT_EQ(CreateStdDispatch(nullptr, bytes.get(), description.get(), standard.put()), S_OK);
    com::InterfacePtr<IDispatch> dispatch;
    ASSERT_EQ(standard->QueryInterface(IID_IDispatch, dispatch.put_void()), S_OK);

    // The temporary string made for text lives until the whole call expression ends, so its bytes
    // outlast the invocation.
    const auto invoke = [&](const wchar_t* name, const std::string& text, int32_t length) {
        VARIANTARG arguments[2];  // last parameter first
        VariantInit(&arguments[0]);
        VariantInit(&arguments[1]);
        V_VT(&arguments[0]) = VT_I4;
        V_I4(&arguments[0]) = length;
        V_VT(&arguments[1]) = VT_BYREF | VT_UI1;
        V_UI1REF(&arguments[1]) = reinterpret_cast<BYTE*>(const_cast<char*>(text.data()));
        DISPPARAMS parameters = {arguments, nullptr, 2, 0};
        return InvokeByName(dispatch.get(), name, parameters);
    };
    EXPECT_EQ(invoke(L"AddBytes", "a\0b"s, 3), "I4 0");
    EXPECT_EQ(invoke(L"AddBytes", "\xFF\xFE", 2), "I4 1");
    EXPECT_EQ(invoke(L"FindBytes", "\xFF\xFE", 2), "I4 1");
    // A length of 2 cuts 61 00 62 down to 61 00, which was not added.
    EXPECT_EQ(invoke(L"FindBytes", "a\0b"s, 2), "I4 -1");
    EXPECT_EQ(invoke(L"ContainsBytes", "a\0b"s, 3), "I4 -1");
    EXPECT_EQ(invoke(L"AddBytes", "x", -1), "I4 -1");
    // The refused AddBytes with length -1 left the two earlier texts as they were.
    EXPECT_EQ(bag->Count(), 2);
}

// A failed check of a described call, and a result no slot gives.
int32_t DescribedCallFailed(const std::string& why) {
    ADD_FAILURE() << why;
    return INT_MIN;
}

// A batch call made from the type library's description alone: each
// parameter by its type and direction, the bytes and the two arrays by
// reference (an array is described by its first element), the count by
// value. Answers the result and fills indices.
int32_t CallBatchDescribed(void* bag, ITypeInfo* description, const wchar_t* name, const std::string& bytes,
                           std::vector<int32_t>& lengths, std::vector<int32_t>& indices) {
    const int index = FunctionIndexByName(description, name);
    if (index < 0) return DescribedCallFailed("no such function");
    FunctionDescription function(description, UINT(index));
    // The description is tested first, so a missing one is not dereferenced. The fixed count
    // matches the arrays of four below and the 4 given to DispCallFunc.
    if (!function || function->cParams != 4) return DescribedCallFailed("not four parameters");
    std::vector<VARIANTARG> values(4);
    std::vector<VARTYPE> types;
    std::vector<VARIANTARG*> pointers;
    for (SHORT i = 0; i < 4; ++i) {
        const ELEMDESC& parameter = function->lprgelemdescParam[i];
        const std::string shape = TypeText(description, parameter.tdesc);
        // The lengths and the indices are both described as I4*, so the direction flag is what
        // tells them apart: the array marked as written is indices, the other one lengths.
        const bool written = (parameter.paramdesc.wParamFlags & PARAMFLAG_FOUT) != 0;
        VARIANTARG& value = values[size_t(i)];
        VariantInit(&value);
        if (shape == "UI1*") {
            V_VT(&value) = VT_BYREF | VT_UI1;
            V_UI1REF(&value) = reinterpret_cast<BYTE*>(const_cast<char*>(bytes.data()));
        } else if (shape == "I4*") {
            V_VT(&value) = VT_BYREF | VT_I4;
            // Just the address of the first element travels. indices must therefore already have
            // room for as many numbers as lengths holds, which the caller sees to.
            V_I4REF(&value) = reinterpret_cast<LONG*>(written ? indices.data() : lengths.data());
        } else if (shape == "I4") {
            V_VT(&value) = VT_I4;
            // The count is derived from lengths, so it cannot disagree with the array passed
            // beside it.
            V_I4(&value) = int32_t(lengths.size());
        } else {
            return DescribedCallFailed("parameter " + std::to_string(i) + " of type " + shape);
        }
        types.push_back(V_VT(&value));
        pointers.push_back(&value);
    }
    VARIANT result;
    VariantInit(&result);
    const HRESULT called = DispCallFunc(bag, function->oVft, function->callconv, function->elemdescFunc.tdesc.vt, 4,
                                        types.data(), pointers.data(), &result);
    if (called != S_OK) return DescribedCallFailed("DispCallFunc failed: " + std::to_string(called));
    return V_I4(&result);
}

// The batch face reached through its description answers as its slots
// called directly do, on a twin bag.
TEST_F(LateBinding, GenericCallerReachesTheBatchFace) {
    com::InterfacePtr<ITypeInfo> description;
    ASSERT_EQ(types_->GetTypeInfoOfGuid(IID_iTermhoard3, description.put()), S_OK);
    com::InterfacePtr<iTermhoard> slotBag = NewBag();
    com::InterfacePtr<iTermhoard> genericBag = NewBag();
    ASSERT_TRUE(slotBag && genericBag);
    com::InterfacePtr<iTermhoard3> slotBatch, genericBatch;
    ASSERT_EQ(slotBag->QueryInterface(IID_iTermhoard3, slotBatch.put_void()), S_OK);
    ASSERT_EQ(genericBag->QueryInterface(IID_iTermhoard3, genericBatch.put_void()), S_OK);

    // Twelve bytes laid end to end without separators; the zero is a text of its own. The lengths
    // 3, 1, 5, 3 and 0 cut them into "red", one zero byte, "green", "red" and the empty text.
    const std::string bytes = "red\0green"s + "red";
    std::vector<int32_t> lengths = {3, 1, 5, 3, 0};
    // The order covers four states: searching an empty bag, adding new texts, searching for texts
    // that are there, and adding texts that are already known.
    for (const wchar_t* name : {L"FindMany", L"AddMany", L"FindMany", L"AddMany"}) {
        SCOPED_TRACE(Utf8(name));
        const bool adding = std::wstring(name) == L"AddMany";
        // Filled with 7, an index beyond a bag of four texts, so an element that just one of the
        // two routes writes makes the arrays differ.
        std::vector<int32_t> direct(lengths.size(), 7), generic(lengths.size(), 7);
        const int32_t directResult =
            adding ? slotBatch->AddMany(bytes.data(), lengths.data(), int32_t(lengths.size()), direct.data())
                   : slotBatch->FindMany(bytes.data(), lengths.data(), int32_t(lengths.size()), direct.data());
        // The result is 5 in every round, even when the empty bag is searched, so it does not
        // count hits. Those are told by the indices.
        EXPECT_EQ(directResult, int32_t(lengths.size()));
        EXPECT_EQ(CallBatchDescribed(genericBatch.get(), description.get(), name, bytes, lengths, generic),
                  directResult);
        EXPECT_EQ(generic, direct);
    }
    // Five pieces but four distinct texts, as "red" occurs twice; the second AddMany must not add
    // any.
    EXPECT_EQ(genericBag->Count(), 4);
}

}  // namespace
