//go:build windows

// Times a Go caller's single calls against batches of the batch face, per
// string, on a million random 12-byte keys: each call from Go leaves the
// runtime's own stack and comes back, which a batch pays once for all its
// strings. Each figure is the median of three rounds.
package main

import (
	"fmt"
	"os"
	"sort"
	"time"
)

const (
	timedKeys   = 1000000
	timedLength = 12
	timedRounds = 3
)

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

// timedKeySets answers the keys in the order they are added and, the same
// keys shuffled, in the order they are looked up.
func timedKeySets() (inOrder, shuffled [][]byte) {
	state := keyStream(1)
	inOrder = make([][]byte, timedKeys)
	for i := range inOrder {
		key := make([]byte, timedLength)
		for j := range key {
			key[j] = keyAlphabet[state.next()%uint64(len(keyAlphabet))]
		}
		inOrder[i] = key
	}
	shuffled = append([][]byte(nil), inOrder...)
	for i := len(shuffled) - 1; i > 0; i-- {
		j := int(state.next() % uint64(i+1))
		shuffled[i], shuffled[j] = shuffled[j], shuffled[i]
	}
	return inOrder, shuffled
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

// timedSizes are the strings a call; 0 is one single call a key.
var timedSizes = []int{0, 1, 16, 256, 4096}

func nanosPerKey(elapsed time.Duration) float64 { return float64(elapsed.Nanoseconds()) / timedKeys }

func median(values []float64) float64 {
	sorted := append([]float64(nil), values...)
	sort.Float64s(sorted)
	return sorted[len(sorted)/2]
}

// timeAdds times filling a new bag with every key, one AddBytes a key
// (size 0) or size keys an AddMany.
func timeAdds(keys [][]byte, size int) (time.Duration, error) {
	bag, _ := NewBag()
	if bag == 0 {
		return 0, fmt.Errorf("no bag")
	}
	defer bag.Release()
	var failure error
	start := time.Now()
	if size == 0 {
		for _, key := range keys {
			bag.AddBytes(key)
		}
	} else {
		eachBatch(keys, size, func(batch *Batch) {
			if _, stored := bag.AddMany(batch); stored != int32(batch.Len()) {
				failure = fmt.Errorf("AddMany stored %d of %d", stored, batch.Len())
			}
		})
	}
	elapsed := time.Since(start)
	if bag.Count() != int32(len(keys)) {
		failure = fmt.Errorf("the bag holds %d keys", bag.Count())
	}
	return elapsed, failure
}

// timeFinds times looking up every key of a full bag, in shuffled order.
func timeFinds(bag Bag, keys [][]byte, size int) (time.Duration, error) {
	missed := 0
	start := time.Now()
	if size == 0 {
		for _, key := range keys {
			if bag.FindBytes(key) < 0 {
				missed++
			}
		}
	} else {
		eachBatch(keys, size, func(batch *Batch) {
			for _, index := range bag.FindMany(batch) {
				if index < 0 {
					missed++
				}
			}
		})
	}
	elapsed := time.Since(start)
	if missed != 0 {
		return elapsed, fmt.Errorf("%d keys not found", missed)
	}
	return elapsed, nil
}

// timeCalls prints the table and answers the exit status. Each round times
// every size once, so that what the machine does meanwhile weighs on single
// calls and batches alike.
func timeCalls() int {
	inOrder, shuffled := timedKeySets()
	full, _ := NewBag()
	if full == 0 {
		fmt.Fprintln(os.Stderr, "no bag")
		return 1
	}
	defer full.Release()
	for _, key := range inOrder {
		full.AddBytes(key)
	}
	adds := make([][]float64, len(timedSizes))
	finds := make([][]float64, len(timedSizes))
	for round := 0; round < timedRounds; round++ {
		for i, size := range timedSizes {
			add, addFailure := timeAdds(inOrder, size)
			find, findFailure := timeFinds(full, shuffled, size)
			for _, failure := range []error{addFailure, findFailure} {
				if failure != nil {
					fmt.Fprintln(os.Stderr, "wrong:", failure)
					return 1
				}
			}
			adds[i] = append(adds[i], nanosPerKey(add))
			finds[i] = append(finds[i], nanosPerKey(find))
		}
	}
	fmt.Printf("Go caller, %d random %d-byte keys, ns per key (median of %d rounds)\n", timedKeys, timedLength, timedRounds)
	fmt.Println("strings a call  AddBytes/AddMany new  FindBytes/FindMany hit")
	for i, size := range timedSizes {
		label := fmt.Sprint(size)
		if size == 0 {
			label = "single"
		}
		fmt.Printf("%-15s %20.1f %23.1f\n", label, median(adds[i]), median(finds[i]))
	}
	return 0
}
