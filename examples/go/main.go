//go:build windows

// ListWords in Go: adds words to a Termhoard bag through its three faces
// (string handles, plain bytes, and batches of many strings in one call, by
// hand or by AddStrings and FindStrings), lists the distinct ones in
// first-seen order, and checks every answer against what the bag must say.
// It ends with 1 when one is wrong.
//
//	GOOS=windows GOARCH=amd64 go build -o listwords.exe .   (GOARCH=386 for 32-bit)
//
// and run listwords.exe with the Termhoard.dll of its architecture beside it.
// listwords.exe -time [keys] times single calls, batches and AddStrings and
// FindStrings against C's (timing.go), on a million keys unless told.
package main

import (
	"bytes"
	"fmt"
	"os"
	"strconv"
)

// The words of the batch below: repeated within it, present before it, new
// and empty.
var batchWords = []string{"violet", "red", "violet", "", "indigo", "blue"}

var wrong = 0

func expect(good bool, what string, got interface{}) {
	if !good {
		wrong++
		fmt.Printf("WRONG: %s: got %v\n", what, got)
	}
}

// timedKeys answers the keys of -time: its argument, or a million.
func timedKeys() int {
	if len(os.Args) > 2 {
		if keys, err := strconv.Atoi(os.Args[2]); err == nil && keys > 0 {
			return keys
		}
		fmt.Fprintln(os.Stderr, "-time takes a number of keys above 0, not", os.Args[2])
		os.Exit(2)
	}
	return 1000000
}

func main() {
	bag, err := NewBag()
	if err != nil {
		fmt.Fprintln(os.Stderr, "cannot load Termhoard.dll:", err)
		os.Exit(1)
	}
	if bag == 0 {
		fmt.Fprintln(os.Stderr, "no bag: out of memory")
		os.Exit(1)
	}
	if len(os.Args) > 1 && os.Args[1] == "-time" {
		bag.Release()
		os.Exit(timeCalls(timedKeys()))
	}

	// Through string handles: the bag keeps its own copy of each.
	for _, word := range []string{"red", "green", "red", "blue", "green"} {
		fmt.Println(bag.Add([]byte(word)), word)
	}
	expect(bag.Find([]byte("blue")) == 2, `Find("blue")`, bag.Find([]byte("blue")))
	expect(bag.Find([]byte("Blue")) == -1, `Find("Blue")`, bag.Find([]byte("Blue")))

	face := bag.Bytes()
	if face == 0 {
		fmt.Fprintln(os.Stderr, "this Termhoard.dll has no bytes face")
		os.Exit(1)
	}
	expect(face == bag, "the bytes face is the same object", face)

	// Through plain bytes: zero and high bytes are bytes like any other, and
	// the empty string is a string.
	odd := []byte{0, 0xFF, 'x', 0}
	expect(face.AddBytes(odd) == 3, "AddBytes(odd)", face.AddBytes(odd))
	expect(face.AddBytes(nil) == 4, "AddBytes(empty)", face.AddBytes(nil))
	expect(face.AddBytes([]byte("green")) == 1, `AddBytes("green")`, face.AddBytes([]byte("green")))
	expect(bag.Find(odd) == 3, "Find(odd) of what AddBytes stored", bag.Find(odd))
	expect(face.FindBytes([]byte("blue")) == 2, `FindBytes("blue")`, face.FindBytes([]byte("blue")))
	expect(face.FindBytes(odd[:3]) == -1, "FindBytes of a prefix", face.FindBytes(odd[:3]))
	expect(face.ContainsBytes([]byte("red")), `ContainsBytes("red")`, false)
	expect(!face.ContainsBytes([]byte("re")), `ContainsBytes("re")`, true)
	expect(bag.Contains(nil), "Contains(empty)", false)

	// Through the batch face: many strings in one call, each answered as
	// AddBytes and FindBytes answer it.
	batches := bag.Batches()
	if batches == 0 {
		fmt.Fprintln(os.Stderr, "this Termhoard.dll has no batch face")
		os.Exit(1)
	}
	expect(batches == bag, "the batch face is the same object", batches)
	var batch Batch
	for _, word := range batchWords {
		batch.AppendString(word)
	}
	found := append([]int32(nil), batches.FindMany(&batch)...)
	indices, stored := batches.AddMany(&batch)
	expect(stored == int32(batch.Len()), "AddMany stored every string", stored)
	for i, word := range batchWords {
		expect(indices[i] == face.FindBytes([]byte(word)), "AddMany as FindBytes after it: "+word, indices[i])
		expect(found[i] == -1 || found[i] == indices[i], "FindMany before AddMany: "+word, found[i])
	}
	expect(fmt.Sprint(indices) == "[5 0 5 4 6 2]", "AddMany's indices", indices)
	expect(fmt.Sprint(found) == "[-1 0 -1 4 -1 2]", "FindMany's indices", found)

	// The conveniences batch a whole []string or [][]byte themselves.
	again, err := AddStrings(batches, batchWords)
	expect(err == nil && fmt.Sprint(again) == fmt.Sprint(indices), "AddStrings as AddMany", fmt.Sprint(again, err))
	looked := FindStrings(batches, [][]byte{[]byte("blue"), nil, []byte("Blue")})
	expect(fmt.Sprint(looked) == "[2 4 -1]", "FindStrings", looked)
	batches.Release()

	count := bag.Count()
	expect(count == 7, "Count", count)
	fmt.Println(count, "distinct strings:")
	for index := int32(0); index < count; index++ {
		own, ok := face.ItemBytes(index)
		copied := bag.Item(index)
		expect(ok, "ItemBytes in range", index)
		expect(bytes.Equal(own, copied), "ItemBytes and Item agree", fmt.Sprintf("%q and %q", own, copied))
		fmt.Printf("%d %q\n", index, own)
	}
	for _, outside := range []int32{-1, count, 1 << 30} {
		own, ok := face.ItemBytes(outside)
		expect(!ok && own == nil, "ItemBytes out of range", outside)
		expect(bag.Item(outside) == nil, "Item out of range", outside)
	}

	bag.Clear()
	expect(bag.Count() == 0, "Count after Clear", bag.Count())
	expect(face.FindBytes([]byte("red")) == -1, `FindBytes("red") after Clear`, face.FindBytes([]byte("red")))
	face.Release()
	bag.Release()

	if wrong != 0 {
		fmt.Println(wrong, "answers wrong")
		os.Exit(1)
	}
	fmt.Println("all answers as expected")
}
