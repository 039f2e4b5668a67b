//go:build windows

// Times a Go caller against a C caller, per string, on a million random
// 12-byte keys: single calls, batches of the batch face, and the
// conveniences. Each call from Go leaves the runtime's own stack and comes
// back, which a batch pays once for all its strings. The C caller is
// BatchTiming.dll (ctiming/BatchTiming.c), when it lies beside the program:
// it is handed the very keys the Go caller packs, in the same order, packs
// them the same way into batches of the same size and calls the same slots
// of a bag of the same library. Every figure is the median of the rounds,
// each Go/C the median of the rounds' own ratios.
package main

import (
	"fmt"
	"os"
	"sort"
	"syscall"
	"time"
	"unsafe"
)

const (
	timedLength = 12
	timedRounds = 5
)

var (
	batchTiming   = syscall.NewLazyDLL("BatchTiming.dll")
	addInBatches  = batchTiming.NewProc("AddInBatches")
	findInBatches = batchTiming.NewProc("FindInBatches")
)

// timedKey is one key as BatchTiming.dll takes it: where its bytes lie.
type timedKey struct {
	bytes  *byte
	length int32
}

// keyStream gives the same keys on every run (splitmix64 from 1).
type keyStream uint64

func (state *keyStream) next() uint64 {
	*state += 0x9E3779B97F4A7C15
	z := uint64(*state)
	z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9
	z = (z ^ (z >> 27)) * 0x94D049BB133111EB
	return z ^ (z >> 31)
}

const keyAlphabet = "0123456789abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ"

// keySet is a run of keys, for Go and for C.
type keySet struct {
	keys  [][]byte
	cKeys []timedKey
}

func keySetOf(keys [][]byte) keySet {
	set := keySet{keys: keys, cKeys: make([]timedKey, len(keys))}
	for i, key := range keys {
		set.cKeys[i] = timedKey{&key[0], int32(len(key))}
	}
	return set
}

// timedKeySets answers count keys in the order they are added and, the
// same keys shuffled, in the order they are looked up.
func timedKeySets(count int) (inOrder, shuffled keySet) {
	state := keyStream(1)
	keys := make([][]byte, count)
	for i := range keys {
		key := make([]byte, timedLength)
		for j := range key {
			key[j] = keyAlphabet[state.next()%uint64(len(keyAlphabet))]
		}
		keys[i] = key
	}
	mixed := append([][]byte(nil), keys...)
	for i := len(mixed) - 1; i > 0; i-- {
		j := int(state.next() % uint64(i+1))
		mixed[i], mixed[j] = mixed[j], mixed[i]
	}
	return keySetOf(keys), keySetOf(mixed)
}

// eachBatch hands call every run of size keys, packed into one reused Batch
// (the packing is part of what a caller pays).
func eachBatch(keys [][]byte, size int, call func(*Batch)) {
	var batch Batch
	for start := 0; start < len(keys); start += size {
		batch.Reset()
		end := start + size
		if end > len(keys) {
			end = len(keys)
		}
		for _, key := range keys[start:end] {
			batch.Append(key)
		}
		call(&batch)
	}
}

// A way of calling: how many of the keys it stored in, or found in, the
// bag, size keys a call (0: one single call a key).
type way func(bag Bag, keys keySet, size int) int

func goAdds(bag Bag, keys keySet, size int) int {
	stored := 0
	if size == 0 {
		for _, key := range keys.keys {
			if bag.AddBytes(key) >= 0 {
				stored++
			}
		}
		return stored
	}
	eachBatch(keys.keys, size, func(batch *Batch) {
		_, added := bag.AddMany(batch)
		stored += int(added)
	})
	return stored
}

func goFinds(bag Bag, keys keySet, size int) int {
	found := 0
	if size == 0 {
		for _, key := range keys.keys {
			if bag.FindBytes(key) >= 0 {
				found++
			}
		}
		return found
	}
	eachBatch(keys.keys, size, func(batch *Batch) {
		for _, index := range bag.FindMany(batch) {
			if index >= 0 {
				found++
			}
		}
	})
	return found
}

// The conveniences pick their own batches.
func goAddStrings(bag Bag, keys keySet, _ int) int {
	indices, _ := AddStrings(bag, keys.keys)
	return countAnswered(indices)
}

func goFindStrings(bag Bag, keys keySet, _ int) int {
	return countAnswered(FindStrings(bag, keys.keys))
}

func countAnswered(indices []int32) int {
	answered := 0
	for _, index := range indices {
		if index >= 0 {
			answered++
		}
	}
	return answered
}

func cWay(proc *syscall.LazyProc) way {
	return func(bag Bag, keys keySet, size int) int {
		answered, _, _ := proc.Call(uintptr(bag), uintptr(unsafe.Pointer(&keys.cKeys[0])), uintptr(len(keys.cKeys)), uintptr(size))
		return int(int32Of(answered))
	}
}

// timeAdds times filling a new bag with every key.
func timeAdds(add way, keys keySet, size int) (float64, error) {
	bag, _ := NewBag()
	if bag == 0 {
		return 0, fmt.Errorf("no bag")
	}
	defer bag.Release()
	start := time.Now()
	stored := add(bag, keys, size)
	elapsed := time.Since(start)
	if stored != len(keys.keys) || bag.Count() != int32(len(keys.keys)) {
		return 0, fmt.Errorf("%d keys stored, the bag holds %d, expected %d", stored, bag.Count(), len(keys.keys))
	}
	return nanosPerKey(elapsed, keys), nil
}

// timeFinds times looking up every key of a full bag.
func timeFinds(find way, full Bag, keys keySet, size int) (float64, error) {
	start := time.Now()
	found := find(full, keys, size)
	elapsed := time.Since(start)
	if found != len(keys.keys) {
		return 0, fmt.Errorf("%d keys found, expected %d", found, len(keys.keys))
	}
	return nanosPerKey(elapsed, keys), nil
}

func nanosPerKey(elapsed time.Duration, keys keySet) float64 {
	return float64(elapsed.Nanoseconds()) / float64(len(keys.keys))
}

func median(values []float64) float64 {
	sorted := append([]float64(nil), values...)
	sort.Float64s(sorted)
	return sorted[len(sorted)/2]
}

// A row of the table: one way of the Go caller and of the C caller for adds
// and for finds, with the strings a call of both; each round's ns per key.
type row struct {
	label             string
	size              int
	goAdd, goFind     way
	cAdd, cFind       way
	adds, finds       [2][]float64
	addRate, findRate []float64
}

// timeRow times the row once: adds and finds of each caller in the order
// Go, C, C, Go (C, Go, Go, C in odd rounds), so that a machine that grows
// busier or quieter during the round weighs on both alike; each caller's
// figure is the mean of its two.
func (r *row) timeRow(round int, inOrder, shuffled keySet, full Bag, withC bool) error {
	order := []int{0}
	if withC {
		order = []int{0, 1, 1, 0}
		if round%2 == 1 {
			order = []int{1, 0, 0, 1}
		}
	}
	var add, find, runs [2]float64
	for _, side := range order {
		addWay, findWay := r.goAdd, r.goFind
		if side == 1 {
			addWay, findWay = r.cAdd, r.cFind
		}
		added, err := timeAdds(addWay, inOrder, r.size)
		if err != nil {
			return fmt.Errorf("%s adds, %s: %v", callers[side], r.label, err)
		}
		found, err := timeFinds(findWay, full, shuffled, r.size)
		if err != nil {
			return fmt.Errorf("%s finds, %s: %v", callers[side], r.label, err)
		}
		add[side] += added
		find[side] += found
		runs[side]++
	}
	for side := range callers {
		if runs[side] > 0 {
			r.adds[side] = append(r.adds[side], add[side]/runs[side])
			r.finds[side] = append(r.finds[side], find[side]/runs[side])
		}
	}
	if withC {
		r.addRate = append(r.addRate, add[0]/add[1])
		r.findRate = append(r.findRate, find[0]/find[1])
	}
	return nil
}

var callers = [2]string{"Go", "C"}

// timeCalls times keys keys and prints the table; it answers the exit
// status: 1 when a caller's answers were wrong.
func timeCalls(keys int) int {
	withC := batchTiming.Load() == nil && addInBatches.Find() == nil && findInBatches.Find() == nil
	inOrder, shuffled := timedKeySets(keys)
	full, _ := NewBag()
	if full == 0 {
		fmt.Fprintln(os.Stderr, "no bag")
		return 1
	}
	defer full.Release()
	if _, err := AddStrings(full, inOrder.keys); err != nil {
		fmt.Fprintln(os.Stderr, "wrong:", err)
		return 1
	}
	cAdd, cFind := cWay(addInBatches), cWay(findInBatches)
	var rows []*row
	for _, size := range []int{0, 16, 64, 256, 1024} {
		label := fmt.Sprint(size)
		if size == 0 {
			label = "single"
		}
		rows = append(rows, &row{label: label, size: size, goAdd: goAdds, goFind: goFinds, cAdd: cAdd, cFind: cFind})
	}
	rows = append(rows, &row{label: fmt.Sprintf("*Strings (%d)", chunkStrings), size: chunkStrings,
		goAdd: goAddStrings, goFind: goFindStrings, cAdd: cAdd, cFind: cFind})
	for round := 0; round < timedRounds; round++ {
		for _, r := range rows {
			if err := r.timeRow(round, inOrder, shuffled, full, withC); err != nil {
				fmt.Fprintln(os.Stderr, "wrong:", err)
				return 1
			}
		}
	}

	fmt.Printf("%d random %d-byte keys, ns per key, medians of %d rounds\n", keys, timedLength, timedRounds)
	if !withC {
		fmt.Println("(no C figures: BatchTiming.dll, built from ctiming/BatchTiming.c, is not beside the program)")
	}
	fmt.Println("Go: AddBytes, AddMany, AddStrings; C: the same slots with the same batches of the same keys")
	fmt.Printf("%-16s %27s %27s\n", "strings a call", "adds of new keys", "finds of present keys")
	fmt.Printf("%-16s %9s %8s %8s %9s %8s %8s\n", "", "Go", "C", "Go/C", "Go", "C", "Go/C")
	for _, r := range rows {
		fmt.Printf("%-16s %9.1f %8s %8s %9.1f %8s %8s\n", r.label,
			median(r.adds[0]), cFigure(r.adds[1], 1), cFigure(r.addRate, 2),
			median(r.finds[0]), cFigure(r.finds[1], 1), cFigure(r.findRate, 2))
	}
	return 0
}

func cFigure(values []float64, decimals int) string {
	if len(values) == 0 {
		return "-"
	}
	return fmt.Sprintf("%.*f", decimals, median(values))
}
