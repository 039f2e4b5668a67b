//go:build windows

// A binding of Termhoard.dll with nothing but the standard library: the
// export by name, and each slot of a bag read from its slot table and called
// with syscall.SyscallN. Every slot is stdcall, which SyscallN calls on
// windows/386 as on windows/amd64.
package main

import (
	"syscall"
	"unsafe"
)

// Windows finds Termhoard.dll beside the program first.
var (
	termhoard             = syscall.NewLazyDLL("Termhoard.dll")
	newTermhoard          = termhoard.NewProc("NewTermhoard")
	oleaut32              = syscall.NewLazyDLL("oleaut32.dll")
	sysAllocStringByteLen = oleaut32.NewProc("SysAllocStringByteLen")
	sysFreeString         = oleaut32.NewProc("SysFreeString")
	sysStringByteLen      = oleaut32.NewProc("SysStringByteLen")
)

type guid struct {
	Data1 uint32
	Data2 uint16
	Data3 uint16
	Data4 [8]byte
}

// {6B15DDF0-0FC7-421B-99A1-DEC9A67D5EE2}
var iidTermhoard2 = guid{0x6B15DDF0, 0x0FC7, 0x421B, [8]byte{0x99, 0xA1, 0xDE, 0xC9, 0xA6, 0x7D, 0x5E, 0xE2}}

// Slot numbers: iTermhoard's 0 to 8, then the bytes face's 9 to 12.
const (
	slotQueryInterface = iota
	slotAddRef
	slotRelease
	slotAdd
	slotClear
	slotContains
	slotCount
	slotFind
	slotItem
	slotAddBytes
	slotFindBytes
	slotContainsBytes
	slotItemBytes
)

// Bag is a reference to a bag: the address of its slot table's address.
type Bag uintptr

// NewBag answers a new, empty bag, or 0 when none could be made.
func NewBag() (Bag, error) {
	if err := newTermhoard.Find(); err != nil {
		return 0, err
	}
	var bag Bag
	newTermhoard.Call(uintptr(unsafe.Pointer(&bag)))
	return bag, nil
}

// call calls slot number slot of the bag and answers the whole result
// register. Addresses passed as arguments must be converted in the call
// expression itself, so that what they point to stays put until it returns.
//
//go:uintptrescapes
func (bag Bag) call(slot uintptr, arguments ...uintptr) uintptr {
	table := *(*uintptr)(unsafe.Pointer(bag))
	function := *(*uintptr)(unsafe.Pointer(table + slot*unsafe.Sizeof(table)))
	result, _, _ := syscall.SyscallN(function, append([]uintptr{uintptr(bag)}, arguments...)...)
	return result
}

// int32Of reads a 32-bit result: on amd64 the upper half of the register is
// whatever the callee left there.
func int32Of(result uintptr) int32 { return int32(uint32(result)) }

// Bytes answers the bytes face of the same object (the same pointer), with a
// reference of its own, or 0 when the library has no such face.
func (bag Bag) Bytes() Bag {
	var face Bag
	if int32Of(bag.call(slotQueryInterface, uintptr(unsafe.Pointer(&iidTermhoard2)), uintptr(unsafe.Pointer(&face)))) != 0 {
		return 0
	}
	return face
}

func (bag Bag) Release() uint32 { return uint32(bag.call(slotRelease)) }
func (bag Bag) Clear()          { bag.call(slotClear) }
func (bag Bag) Count() int32    { return int32Of(bag.call(slotCount)) }

// handle makes a string handle that carries text's bytes; 0 is the empty
// string (and also what a failed allocation answers).
func handle(text []byte) uintptr {
	if len(text) == 0 {
		return 0
	}
	made, _, _ := sysAllocStringByteLen.Call(uintptr(unsafe.Pointer(&text[0])), uintptr(len(text)))
	return made
}

// withHandle passes the address of a handle of text to one slot and frees the
// handle after it.
func (bag Bag) withHandle(slot uintptr, text []byte) int32 {
	made := handle(text)
	defer sysFreeString.Call(made)
	return int32Of(bag.call(slot, uintptr(unsafe.Pointer(&made))))
}

func (bag Bag) Add(text []byte) int32     { return bag.withHandle(slotAdd, text) }
func (bag Bag) Find(text []byte) int32    { return bag.withHandle(slotFind, text) }
func (bag Bag) Contains(text []byte) bool { return bag.withHandle(slotContains, text) != 0 }

// Item answers a copy of string index (the library's copy, freed here), or
// nil when index is out of range or the string is empty.
func (bag Bag) Item(index int32) []byte {
	copied := bag.call(slotItem, uintptr(unsafe.Pointer(&index)))
	if copied == 0 {
		return nil
	}
	defer sysFreeString.Call(copied)
	length, _, _ := sysStringByteLen.Call(copied)
	return append([]byte(nil), unsafe.Slice((*byte)(unsafe.Pointer(copied)), uint32(length))...)
}

// first answers the address of text's first byte; the empty string needs
// none.
func first(text []byte) *byte {
	if len(text) == 0 {
		return nil
	}
	return &text[0]
}

// The bytes face: no handle is made or freed.
func (face Bag) AddBytes(text []byte) int32 {
	return int32Of(face.call(slotAddBytes, uintptr(unsafe.Pointer(first(text))), uintptr(len(text))))
}

func (face Bag) FindBytes(text []byte) int32 {
	return int32Of(face.call(slotFindBytes, uintptr(unsafe.Pointer(first(text))), uintptr(len(text))))
}

func (face Bag) ContainsBytes(text []byte) bool {
	return int32Of(face.call(slotContainsBytes, uintptr(unsafe.Pointer(first(text))), uintptr(len(text)))) != 0
}

// ItemBytes answers the bag's own bytes of string index, valid until Clear or
// the last Release, and whether index was in range.
func (face Bag) ItemBytes(index int32) ([]byte, bool) {
	var address *byte
	var length int32
	if int32Of(face.call(slotItemBytes, uintptr(index), uintptr(unsafe.Pointer(&address)), uintptr(unsafe.Pointer(&length)))) == 0 {
		return nil, false
	}
	return unsafe.Slice(address, length), true
}
