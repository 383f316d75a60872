#pragma once

namespace rk {

// The unified ideograph a CJK radical (U+2E80..U+2FDF) is drawn as: CJK fonts give a radical
// and its ideograph one glyph, 门 and ⻔ alike, so a text map naming that glyph by the radical
// reads back as a character nobody typed. 0 for a code point that is no such radical.
char16_t ideographOfRadical(char16_t radical);

} // namespace rk
