// The sentence the demo lists the words of.
#pragma once

#include <string_view>

inline constexpr std::string_view kSampleText =
    "the relational model specifies that the tuples of a relation have no specific order and that the "
    "tuples in turn impose no order on the attributes applications access data by specifying queries "
    "which use operations such as select";
