//go:build windows

// A binding of Termhoard.dll with nothing but the standard library: the
// export by name, and each slot of a bag read from its slot table and called
// with syscall.SyscallN. Every slot is stdcall, which SyscallN calls on
// windows/386 as on windows/amd64.
package main

import (
	"errors"
	"fmt"
	"math"
	"sync"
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

// {DFC6BFB6-1CF0-4794-B832-3B638DAFFF2A}
var iidTermhoard3 = guid{0xDFC6BFB6, 0x1CF0, 0x4794, [8]byte{0xB8, 0x32, 0x3B, 0x63, 0x8D, 0xAF, 0xFF, 0x2A}}

// Slot numbers: iTermhoard's 0 to 8, the bytes face's 9 to 12, the batch
// face's 13 and 14.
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
	slotAddMany
	slotFindMany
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

// call calls slot number slot of the bag with up to four more arguments
// (0 for those the slot does not take) and answers the whole result
// register. Addresses passed as arguments must be converted in the call
// expression itself, so that what they point to stays put until it returns.
// Syscall6 passes its words without an allocation, where SyscallN's
// argument slice escapes to the heap at every call; the words a slot does
// not take are harmless, since the runtime restores the stack pointer after
// the call on windows/386 and the registers are the callee's to ignore on
// windows/amd64.
//
//go:uintptrescapes
func (bag Bag) call(slot, a1, a2, a3, a4 uintptr) uintptr {
	table := *(*uintptr)(unsafe.Pointer(bag))
	function := *(*uintptr)(unsafe.Pointer(table + slot*unsafe.Sizeof(table)))
	result, _, _ := syscall.Syscall6(function, 5, uintptr(bag), a1, a2, a3, a4, 0)
	return result
}

// int32Of reads a 32-bit result: on amd64 the upper half of the register is
// whatever the callee left there.
func int32Of(result uintptr) int32 { return int32(uint32(result)) }

// Bytes answers the bytes face of the same object (the same pointer), with a
// reference of its own, or 0 when the library has no such face.
func (bag Bag) Bytes() Bag { return bag.face(&iidTermhoard2) }

// Batches answers the batch face of the same object (the same pointer
// again), with a reference of its own, or 0 when the library is older than
// that face.
func (bag Bag) Batches() Bag { return bag.face(&iidTermhoard3) }

func (bag Bag) face(id *guid) Bag {
	var face Bag
	if int32Of(bag.call(slotQueryInterface, uintptr(unsafe.Pointer(id)), uintptr(unsafe.Pointer(&face)), 0, 0)) != 0 {
		return 0
	}
	return face
}

func (bag Bag) Release() uint32 { return uint32(bag.call(slotRelease, 0, 0, 0, 0)) }
func (bag Bag) Clear()          { bag.call(slotClear, 0, 0, 0, 0) }
func (bag Bag) Count() int32    { return int32Of(bag.call(slotCount, 0, 0, 0, 0)) }

// handle makes a string handle that carries text's bytes; 0 is the empty
// string, and also what a text too long for a slot or a failed allocation
// answers.
func handle(text []byte) uintptr {
	if len(text) == 0 || lengthOf(len(text)) < 0 {
		return 0
	}
	made, _, _ := sysAllocStringByteLen.Call(uintptr(unsafe.Pointer(&text[0])), uintptr(len(text)))
	return made
}

// withHandle passes the address of a handle of text to one slot and frees the
// handle after it. A text that got no handle is passed as a null address,
// which every slot refuses (-1, or false), rather than as the null handle,
// which would be the empty string.
func (bag Bag) withHandle(slot uintptr, text []byte) int32 {
	made := handle(text)
	if made == 0 && len(text) != 0 {
		return int32Of(bag.call(slot, 0, 0, 0, 0))
	}
	defer sysFreeString.Call(made)
	return int32Of(bag.call(slot, uintptr(unsafe.Pointer(&made)), 0, 0, 0))
}

func (bag Bag) Add(text []byte) int32     { return bag.withHandle(slotAdd, text) }
func (bag Bag) Find(text []byte) int32    { return bag.withHandle(slotFind, text) }
func (bag Bag) Contains(text []byte) bool { return bag.withHandle(slotContains, text) != 0 }

// Item answers a copy of string index (the library's copy, freed here), or
// nil when index is out of range or the string is empty.
func (bag Bag) Item(index int32) []byte {
	copied := bag.call(slotItem, uintptr(unsafe.Pointer(&index)), 0, 0, 0)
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

// lengthOf answers a length as the slots take it: 32 bits, signed. A longer
// one (only windows/amd64 has them) answers -1, which every slot refuses as
// the caller's error, rather than the low half of it, which would name some
// other string.
func lengthOf(length int) int32 {
	if uint64(length) > math.MaxInt32 {
		return -1
	}
	return int32(length)
}

// The bytes face: no handle is made or freed. A text longer than a slot's
// 32-bit length is refused as the bag refuses the caller's errors: -1, or
// false.
func (face Bag) AddBytes(text []byte) int32 {
	return int32Of(face.call(slotAddBytes, uintptr(unsafe.Pointer(first(text))), uintptr(lengthOf(len(text))), 0, 0))
}

func (face Bag) FindBytes(text []byte) int32 {
	return int32Of(face.call(slotFindBytes, uintptr(unsafe.Pointer(first(text))), uintptr(lengthOf(len(text))), 0, 0))
}

func (face Bag) ContainsBytes(text []byte) bool {
	return int32Of(face.call(slotContainsBytes, uintptr(unsafe.Pointer(first(text))), uintptr(lengthOf(len(text))), 0, 0)) != 0
}

// ItemBytes answers the bag's own bytes of string index, valid until Clear or
// the last Release, and whether index was in range.
func (face Bag) ItemBytes(index int32) ([]byte, bool) {
	var address *byte
	var length int32
	if int32Of(face.call(slotItemBytes, uintptr(index), uintptr(unsafe.Pointer(&address)), uintptr(unsafe.Pointer(&length)), 0)) == 0 {
		return nil, false
	}
	return unsafe.Slice(address, length), true
}

// Batch holds strings back to back in one buffer, with their lengths, as the
// batch face takes them, and room for their answers. Reset and refill one
// Batch for each call: each string costs a copy, and once the Batch has held
// its largest batch, refilling it allocates nothing.
type Batch struct {
	bytes   []byte
	lengths []int32
	indices []int32
}

func (batch *Batch) Reset() {
	batch.bytes = batch.bytes[:0]
	batch.lengths = batch.lengths[:0]
}

// Append copies text to the end of the batch. It panics when text is longer
// than a slot's 32-bit length, as slicing past the end does: no batch can
// carry it.
func (batch *Batch) Append(text []byte) { appendText(batch, text) }

// AppendString is Append of a string's bytes.
func (batch *Batch) AppendString(text string) { appendText(batch, text) }

func appendText[Text ~string | ~[]byte](batch *Batch, text Text) {
	if lengthOf(len(text)) < 0 {
		panic("termhoard: a string longer than a batch can carry")
	}
	batch.bytes = append(batch.bytes, text...)
	batch.lengths = append(batch.lengths, int32(len(text)))
}

func (batch *Batch) Len() int { return len(batch.lengths) }

// answers makes room for one answer per string.
func (batch *Batch) answers() []int32 {
	if cap(batch.indices) < len(batch.lengths) {
		batch.indices = make([]int32, len(batch.lengths))
	}
	batch.indices = batch.indices[:len(batch.lengths)]
	return batch.indices
}

func firstInt32(values []int32) *int32 {
	if len(values) == 0 {
		return nil
	}
	return &values[0]
}

// The batch face: one call for every string of the batch, each answered as
// the single call would answer it. Worth it wherever a call costs more than
// its work, as every call from Go does (the runtime leaves its own stack for
// each one): with a few dozen strings a call, a Go caller pays per string
// about what a C caller pays with the same batches (listwords-go.exe -time
// shows both), where single calls from Go cost several times C's. For one
// string now and then, the single calls are as good. Much longer batches
// gain little more, and with GOMAXPROCS=1 they lose: the runtime hands its
// one processor off during a call that lasts longer than its monitor's tick
// (20 µs, less than a hundred lookups in a large bag).

// many calls slot (AddMany or FindMany) with the batch, its answers into
// indices (one per string), and answers the slot's result.
func (face Bag) many(slot uintptr, batch *Batch, indices []int32) int32 {
	return int32Of(face.call(slot, uintptr(unsafe.Pointer(first(batch.bytes))),
		uintptr(unsafe.Pointer(firstInt32(batch.lengths))), uintptr(len(batch.lengths)),
		uintptr(unsafe.Pointer(firstInt32(indices)))))
}

// AddMany stores every string of the batch, as AddBytes would, and answers
// their indices (valid until the batch is used again) and how many strings
// were stored: all of them, unless the bag ran out of memory at one, which
// and every later one then answer -1.
func (face Bag) AddMany(batch *Batch) ([]int32, int32) {
	indices := batch.answers()
	return indices, face.many(slotAddMany, batch, indices)
}

// FindMany answers the index of every string of the batch, or -1 for one
// that is absent, as FindBytes would (valid until the batch is used again).
func (face Bag) FindMany(batch *Batch) []int32 {
	indices := batch.answers()
	face.many(slotFindMany, batch, indices)
	return indices
}

// The conveniences: every string of a slice in as few calls as is worth it.
// Each chunk is packed into one reused Batch and answered straight into the
// caller's result. A chunk ends at chunkStrings strings, a few hundred,
// where longer batches gain little, or once it holds chunkBytes, where the
// work of a call dwarfs its crossing and a longer copy would only leave the
// cache.
const (
	chunkStrings = 256
	chunkBytes   = 64 << 10
)

// ErrNoMemory is the error of AddStrings when the bag could not store a
// string for want of memory.
var ErrNoMemory = errors.New("termhoard: no memory for the string")

// ErrTooLong is the error of AddStrings for a string longer than a slot's
// 32-bit length, which no bag can hold.
var ErrTooLong = errors.New("termhoard: string too long for the bag")

// chunkBatches keeps the conveniences' Batches between calls, so that each
// call need not grow a Batch of its own.
var chunkBatches = sync.Pool{New: func() any { return new(Batch) }}

// packChunk fills batch with the first chunk of texts and answers how many
// strings it took; it stops before a string too long for a slot, and
// answers 0 when that is the first.
func packChunk[Text ~string | ~[]byte](batch *Batch, texts []Text) int {
	batch.Reset()
	for taken, text := range texts {
		if taken == chunkStrings || len(batch.bytes) >= chunkBytes || lengthOf(len(text)) < 0 {
			return taken
		}
		appendText(batch, text)
	}
	return len(texts)
}

// AddStrings stores every text, as AddBytes of each in turn would, and
// answers their indices in order. When the bag cannot store one (out of
// memory, or the text too long for a slot), the texts before it are stored
// and answered, that one and every later one answer -1 and are not tried,
// and the error, ErrNoMemory or ErrTooLong, says which text it was.
func AddStrings[Text ~string | ~[]byte](face Bag, texts []Text) ([]int32, error) {
	indices := make([]int32, len(texts))
	batch := chunkBatches.Get().(*Batch)
	defer chunkBatches.Put(batch)
	for done := 0; done < len(texts); {
		taken := packChunk(batch, texts[done:])
		if taken == 0 {
			return unanswered(indices, done), fmt.Errorf("%w: string %d of %d", ErrTooLong, done, len(texts))
		}
		stored := int(face.many(slotAddMany, batch, indices[done:done+taken]))
		if stored < 0 {
			// Only a batch the bag cannot read is refused, and packChunk
			// makes none.
			return unanswered(indices, done), fmt.Errorf("termhoard: the bag refused the batch at string %d of %d", done, len(texts))
		}
		done += stored
		if stored != taken {
			// The bag answered -1 from the failed string on; the rest are
			// not tried.
			return unanswered(indices, done), fmt.Errorf("%w: string %d of %d", ErrNoMemory, done, len(texts))
		}
	}
	return indices, nil
}

// unanswered sets the answers from done on to -1, and answers them all.
func unanswered(indices []int32, done int) []int32 {
	for i := done; i < len(indices); i++ {
		indices[i] = -1
	}
	return indices
}

// FindStrings answers the index of every text, or -1 for one the bag does
// not hold, as FindBytes of each would.
func FindStrings[Text ~string | ~[]byte](face Bag, texts []Text) []int32 {
	indices := make([]int32, len(texts))
	batch := chunkBatches.Get().(*Batch)
	defer chunkBatches.Put(batch)
	for done := 0; done < len(texts); {
		taken := packChunk(batch, texts[done:])
		if taken == 0 {
			// No bag holds a string too long for a slot.
			indices[done] = -1
			done++
			continue
		}
		face.many(slotFindMany, batch, indices[done:done+taken])
		done += taken
	}
	return indices
}
