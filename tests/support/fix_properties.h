// What the layout fix promises for any text, checked against the plain
// reference checker and lexer: for the fix's tests on random texts and its
// fuzz target.
#pragma once

#include <random>
#include <string>
#include <string_view>

namespace fix_properties {

// The first promise that the fix of `text` at `tab_width` breaks, told in
// a line, or an empty string when it keeps them all:
// - only tabs and spaces change, no run between two bytes of a line
//   vanishes and none appears, and what follows a Ctrl-Z is kept whole;
// - the literals are unchanged;
// - the faults left are the checker's in the fixed text, where it finds
//   them, each in a literal or the run right after a byte-order mark;
// - every fault is fixed or left;
// - lines without a fault, and every line end, are unchanged;
// - fixing again changes nothing.
std::string broken_promise(std::string_view text, int tab_width);

// A random text over the bytes that mean something to the rules, the
// lexer and the line ends: literals' quotes and brackets, %, comments,
// CR, LF, Ctrl-Z, a byte-order mark now and then, characters of two to
// four bytes and, unless `only_utf8`, bytes that are not UTF-8.
std::string random_text(std::mt19937& random, bool only_utf8 = false);

// `text` with ⇥ for a tab, · for a space, ␍ for a CR and ^Z for a Ctrl-Z.
std::string shown(std::string_view text);

// The bytes of a text written with ⇥ for a tab and · for a space.
std::string bytes_of(std::string_view shown);

}  // namespace fix_properties
