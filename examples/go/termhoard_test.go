//go:build windows

// The conveniences' answers, against the single calls' of a second bag and
// against a stand-in bag that runs out of memory on cue. Run under Wine with
// Termhoard.dll beside the test program:
//
//	GOOS=windows GOARCH=386 go test -c -o binding_test.exe .
package main

import (
	"errors"
	"fmt"
	"math"
	"reflect"
	"strings"
	"sync"
	"syscall"
	"testing"
	"unsafe"
)

// newFace answers the batch face of a new bag, released when the test ends.
func newFace(t *testing.T) Bag {
	t.Helper()
	bag, err := NewBag()
	if err != nil || bag == 0 {
		t.Fatalf("NewBag: got %#x, %v", bag, err)
	}
	face := bag.Batches()
	bag.Release()
	if face == 0 {
		t.Fatal("the bag has no batch face")
	}
	t.Cleanup(func() { face.Release() })
	return face
}

// numbered answers count distinct strings.
func numbered(count int) []string {
	texts := make([]string, count)
	for i := range texts {
		texts[i] = fmt.Sprint("s", i)
	}
	return texts
}

// checkAnswers compares AddStrings and FindStrings of texts on one bag with
// AddBytes and FindBytes of each text on another, both holding "a" before.
func checkAnswers[Text ~string | ~[]byte](t *testing.T, texts []Text) {
	t.Helper()
	face, singles := newFace(t), newFace(t)
	face.AddBytes([]byte("a"))
	singles.AddBytes([]byte("a"))

	added, err := AddStrings(face, texts)
	expected := make([]int32, len(texts))
	for i, text := range texts {
		expected[i] = singles.AddBytes([]byte(text))
	}
	if err != nil || !reflect.DeepEqual(added, expected) {
		t.Errorf("AddStrings: got %v, %v, expected %v, nil", added, err, expected)
	}
	if face.Count() != singles.Count() {
		t.Errorf("Count after AddStrings: got %d, expected %d", face.Count(), singles.Count())
	}

	lookups := append(append([]Text(nil), texts...), Text("absent"), Text("a"))
	found := FindStrings(face, lookups)
	expected = make([]int32, len(lookups))
	for i, text := range lookups {
		expected[i] = singles.FindBytes([]byte(text))
	}
	if !reflect.DeepEqual(found, expected) {
		t.Errorf("FindStrings: got %v, expected %v", found, expected)
	}
}

func TestConveniencesAnswerAsSingleCalls(t *testing.T) {
	// Three of these fill a chunk's bytes but for one; the fourth ends it.
	long := strings.Repeat("x", chunkBytes/3)
	cases := []struct {
		name  string
		texts []string
	}{
		{"no strings", nil},
		{"empty strings among others", []string{"", "b", "", "a", "b"}},
		{"one chunk of strings exactly", numbered(chunkStrings)},
		{"a chunk of strings and a repeat of its first", append(numbered(chunkStrings), "s0")},
		{"a chunk that ends at its bytes, then repeats", []string{long + "1", long + "2", long + "3", long + "4", "", long + "1", long + "4"}},
	}
	for _, c := range cases {
		t.Run(c.name+", strings", func(t *testing.T) { checkAnswers(t, c.texts) })
		t.Run(c.name+", byte slices", func(t *testing.T) {
			texts := make([][]byte, len(c.texts))
			for i, text := range c.texts {
				texts[i] = []byte(text)
			}
			checkAnswers(t, texts)
		})
	}
}

// standIn is an object whose slot table has only the batch face's AddMany,
// which stores room strings in all and then fails as a bag out of memory
// does: it answers how many of the batch it stored and -1 for the rest.
// Each string stored answers its place among all the calls' strings.
type standIn struct {
	table  *[slotFindMany + 1]uintptr // first, as every object's slot table
	room   int
	calls  []int // the count of each call
	passed int   // the strings of all calls so far
}

var (
	standInSlots [slotFindMany + 1]uintptr
	current      *standIn // the one stand-in in use
)

func init() {
	standInSlots[slotAddMany] = syscall.NewCallback(func(this, bytes, lengths, count, indices uintptr) uintptr {
		current.calls = append(current.calls, int(count))
		answers := unsafe.Slice((*int32)(unsafe.Pointer(indices)), count)
		stored := 0
		for i := range answers {
			answers[i] = -1
			if current.room > 0 {
				current.room--
				answers[i] = int32(current.passed + i)
				stored++
			}
		}
		current.passed += int(count)
		return uintptr(stored)
	})
}

var tooLong struct {
	once sync.Once
	text []byte
}

// tooLongText answers a text longer than a slot's 32-bit length, the low
// half of whose length would name a text of 3 bytes, or nil on windows/386,
// which has none. Its bytes are the system's zero pages, never touched.
func tooLongText() []byte {
	tooLong.once.Do(func() {
		if length := uint64(1<<32 + 3); length <= math.MaxInt {
			tooLong.text = make([]byte, length)
		}
	})
	return tooLong.text
}

// numberedBytes answers numbered(count) as byte slices, with extra in place
// of string at (when extra is not nil).
func numberedBytes(count, at int, extra []byte) [][]byte {
	texts := make([][]byte, count)
	for i, text := range numbered(count) {
		texts[i] = []byte(text)
	}
	if extra != nil {
		texts[at] = extra
	}
	return texts
}

func TestAddStringsStopsAtTheStringTheBagCannotStore(t *testing.T) {
	tooLong := tooLongText()
	cases := []struct {
		name    string
		texts   [][]byte
		room    int
		stored  int   // the strings answered
		calls   []int // the batches the bag is handed
		failure error
	}{
		{"room for all", numberedBytes(300, 0, nil), 300, 300, []int{256, 44}, nil},
		{"out of memory within the second chunk", numberedBytes(300, 0, nil), 270, 270, []int{256, 44}, ErrNoMemory},
		{"out of memory at a chunk's first string", numberedBytes(600, 0, nil), 256, 256, []int{256, 256}, ErrNoMemory},
		{"out of memory at the first string", numberedBytes(10, 0, nil), 0, 0, []int{10}, ErrNoMemory},
		{"a string too long for a slot", numberedBytes(300, 260, tooLong), 300, 260, []int{256, 4}, ErrTooLong},
	}
	for _, c := range cases {
		if c.failure == ErrTooLong && tooLong == nil {
			continue
		}
		current = &standIn{table: &standInSlots, room: c.room}
		indices, err := AddStrings(Bag(unsafe.Pointer(current)), c.texts)
		if c.failure == nil && err != nil {
			t.Errorf("%s: got %v, expected no error", c.name, err)
		}
		if c.failure != nil && (!errors.Is(err, c.failure) || !strings.Contains(err.Error(), fmt.Sprintf("string %d of", c.stored))) {
			t.Errorf("%s: got %v, expected %v at string %d", c.name, err, c.failure, c.stored)
		}
		if !reflect.DeepEqual(current.calls, c.calls) {
			t.Errorf("%s: batches of %v, expected %v", c.name, current.calls, c.calls)
		}
		for i, index := range indices {
			if expected := map[bool]int32{true: int32(i), false: -1}[i < c.stored]; index != expected {
				t.Errorf("%s: string %d answered %d, expected %d", c.name, i, index, expected)
				break
			}
		}
	}
}

func TestLengthsBeyondThirtyTwoBitsAreRefused(t *testing.T) {
	cases := []struct {
		length   uint64
		expected int32
	}{
		{0, 0},
		{12, 12},
		{math.MaxInt32, math.MaxInt32},
		{math.MaxInt32 + 1, -1},
		{1<<32 + 3, -1}, // whose low half would name a string of 3 bytes
	}
	for _, c := range cases {
		if c.length > math.MaxInt {
			continue // no such length on this architecture
		}
		if got := lengthOf(int(c.length)); got != c.expected {
			t.Errorf("lengthOf(%d): got %d, expected %d", c.length, got, c.expected)
		}
	}
}

func TestTextsTooLongForASlotAreRefused(t *testing.T) {
	tooLong := tooLongText()
	if tooLong == nil {
		t.Skip("no such text on this architecture")
	}
	face := newFace(t)
	cases := []struct {
		call   string
		answer int32
	}{
		{"Add", face.Add(tooLong)},
		{"Find", face.Find(tooLong)},
		{"Contains", map[bool]int32{true: -1, false: 0}[face.Contains(tooLong)]},
		{"AddBytes", face.AddBytes(tooLong)},
		{"FindBytes", face.FindBytes(tooLong)},
		{"ContainsBytes", map[bool]int32{true: -1, false: 0}[face.ContainsBytes(tooLong)]},
		{"FindStrings", FindStrings(face, [][]byte{tooLong})[0]},
	}
	for _, c := range cases {
		expected := int32(-1)
		if strings.HasPrefix(c.call, "Contains") {
			expected = 0
		}
		if c.answer != expected {
			t.Errorf("%s of a text of %d bytes: got %d, expected %d", c.call, len(tooLong), c.answer, expected)
		}
	}
	if face.Count() != 0 {
		t.Errorf("Count after them: got %d, expected 0", face.Count())
	}
}
