// Test helper: writes small absolute load modules with the KvOMF library's
// writers from a short text description, so that the converters' tests keep
// readable fixtures (*.lm) instead of binary files.
//
// Description lines ('#' starts a comment):
//   entry U S OFFSET      entry address: unit U, section S, offset
//   bank SHIFT            bank mode on with this bank shift
//   kind K / subkind K    module header kind and sub-kind bytes
//   unit                  a unit header; its sections follow
//   section ADDR [BANK]   a section definition of the current unit
//   text U S ADDR N       address record, then a text record of N bytes
//                         (byte i is (ADDR + i) & 0xFF)
//   bytes U S ADDR hh..   the same with the given bytes
//   addr U S              an address record alone
//   textonly ADDR N       a text record alone
//   extref                an external reference list (record 0x94)
//   noend                 no end record
//   badsum                a wrong check sum in the last record
// Numbers are decimal or 0x hex.
#pragma once

#include <string>

namespace hextest {

// Writes the module described by text to path; empty on success, else a
// description of the fault.
std::string write_load_module(const std::string& text, const std::string& path);

}  // namespace hextest
