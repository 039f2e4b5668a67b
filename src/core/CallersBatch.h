// A caller's batch of strings for the batch face: count strings back to back
// at bytes, string i lengths[i] bytes long, with room for an answer per
// string at indices. The whole batch is checked before any string is read or
// any answer written, so that a caller's error changes nothing.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string_view>

// The caller's bytes as a string, or false for a caller's error: a negative
// length, or no bytes for a positive one. Length 0 is the empty string
// whatever bytes is. The one rule of the bytes and batch faces alike.
inline bool CallersBytes(const void* bytes, int32_t length, std::string_view& text) {
    if (length < 0 || (bytes == nullptr && length != 0)) return false;
    // Of length 0 it reads nothing, so null or any pointer makes the empty string.
    text = std::string_view(static_cast<const char*>(bytes), static_cast<std::size_t>(length));
    return true;
}

class CallersBatch {
public:
    CallersBatch(const void* bytes, const int32_t* lengths, int32_t count, int32_t* indices)
        : bytes_(static_cast<const char*>(bytes)), lengths_(lengths), count_(count), indices_(indices) {}

    // False for a caller's error: a negative count; lengths or indices null
    // with strings to answer; a negative length; bytes null with a positive
    // total; or a total that runs past the end of the address space, which no
    // caller's buffer can. Reads the lengths, never the strings.
    bool Valid() const {
        if (count_ < 0) return false;
        if (count_ == 0) return true;
        if (lengths_ == nullptr || indices_ == nullptr) return false;
        // Every length is below 2^31 and so are there strings: the sum fits.
        // Each string is checked as a single one with the batch's bytes:
        // null bytes hold no string with bytes to read.
        uint64_t total = 0;
        std::string_view text;
        for (int32_t i = 0; i < count_; ++i) {
            if (!CallersBytes(bytes_, lengths_[i], text)) return false;
            total += static_cast<uint64_t>(lengths_[i]);
        }
        if (total == 0) return true;
        const auto room = static_cast<uint64_t>(UINTPTR_MAX - reinterpret_cast<uintptr_t>(bytes_));
        return total <= room;
    }

    // indices[i] = answer(string i) for each string in order; gives count.
    // Valid() must hold.
    template <class Answer>
    int32_t AnswerEach(Answer answer) const {
        return AnswerUntil(answer, kNeverFails);
    }

    // The same until answer gives failed: then that string and every one
    // after it get failed, and the result is the number answered before it.
    template <class Answer>
    int32_t AnswerUntil(Answer answer, int32_t failed) const {
        const char* next = bytes_;
        for (int32_t i = 0; i < count_; ++i) {
            // Valid() held, so each string is just the next length bytes.
            // Not CallersBytes again: its check became flag bytes set into
            // registers that still held the last walk's record, and a byte
            // write waits for the rest of its register, so each walk waited
            // for the one before it instead of overlapping it.
            const std::string_view text(next, static_cast<std::size_t>(lengths_[i]));
            const int32_t index = answer(text);
            if (index == failed) return Fail(i, failed);
            indices_[i] = index;
            next += text.size();
        }
        return count_;
    }

private:
    // No answer is an index this low.
    static constexpr int32_t kNeverFails = INT32_MIN;

    int32_t Fail(int32_t first, int32_t failed) const {
        for (int32_t i = first; i < count_; ++i) indices_[i] = failed;
        return first;
    }

    const char* bytes_;
    const int32_t* lengths_;
    int32_t count_;
    int32_t* indices_;
};
