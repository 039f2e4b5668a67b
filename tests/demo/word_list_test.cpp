// The main routine against a console that records what it is asked to do.
#include "demo/SampleText.h"
#include "demo/WordList.h"
#include "support/TestSupport.h"

#include <string>
#include <vector>

namespace {

// Keeps the rows written so far; the last row is the one the cursor is on.
class RecordingConsole final : public Console {
public:
    // Appends to the cursor's row, so text from several calls without a new line between them ends
    // up in one string.
    void WriteText(std::string_view text) override {
        ++callsAfterWait_;
        rows_.back() += text;
    }
    void NewLine() override {
        ++callsAfterWait_;
        rows_.emplace_back();
    }
    // Returns at once instead of blocking. The rows are copied here so that the tests see what was
    // on screen when the wait began, and the counter restarts so that it then holds just the calls
    // made after the wait.
    uint16_t WaitKey() override {
        ++waits_;
        rowsAtWait_ = rows_;
        callsAfterWait_ = 0;
        return 'x';
    }

    const std::vector<std::string>& rowsAtWait() const { return rowsAtWait_; }
    int waits() const { return waits_; }
    int callsAfterWait() const { return callsAfterWait_; }

private:
    // One empty row, not a row holding 1: the cursor needs a row before the first write, as back()
    // on an empty vector is undefined.
    std::vector<std::string> rows_{1};
    std::vector<std::string> rowsAtWait_;
    int waits_ = 0;
    int callsAfterWait_ = 0;
};

// The 31 distinct words in order of first occurrence, then an empty line, Done and the cursor's
// row, 34 rows in all.
const std::vector<std::string> kSampleRows = {
    "the", "relational", "model", "specifies", "that", "tuples", "of", "a", "relation", "have",
    "no", "specific", "order", "and", "in", "turn", "impose", "on", "attributes", "applications",
    "access", "data", "by", "specifying", "queries", "which", "use", "operations", "such", "as",
    "select", "", "Done",
    "",  // the cursor's row while the program waits
};

class WordList : public LeakCheckedTest {};

TEST_F(WordList, SampleTextListsTheDistinctWordsThenDoneThenWaitsOnce) {
    RecordingConsole console;
    EXPECT_EQ(ListDistinctWords(kSampleText, console), 0);
    EXPECT_EQ(console.rowsAtWait(), kSampleRows);
    EXPECT_EQ(console.waits(), 1);
    EXPECT_EQ(console.callsAfterWait(), 0) << "output after the key";
}

TEST_F(WordList, EmptyFieldIsListedAsAnEmptyLineWhereItFirstOccurs) {
    RecordingConsole console;
    // The fields are b, empty, a, b and empty. The last two are repeats and are dropped, so the
    // second empty row below is the separator before Done.
    EXPECT_EQ(ListDistinctWords("b  a b ", console), 0);
    const std::vector<std::string> rows = {"b", "", "a", "", "Done", ""};
    EXPECT_EQ(console.rowsAtWait(), rows);
}

TEST_F(WordList, EmptyTextIsOneEmptyWord) {
    RecordingConsole console;
    // Splitting an empty text gives one empty field, so the first empty row is that word and the
    // second the separator.
    EXPECT_EQ(ListDistinctWords("", console), 0);
    const std::vector<std::string> rows = {"", "", "Done", ""};
    EXPECT_EQ(console.rowsAtWait(), rows);
}

}  // namespace
