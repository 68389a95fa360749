// Runs readDib and a bitmap's row function over DIB bytes presented as the current record.
#pragma once

#include <cstdint>
#include <vector>

#include "module/host/objects.h"
#include "standalone/host.h"

namespace emfsrc::test {

struct DibRun {
    bool taken = false;          // readDib's result
    GoBitmapFields fields{};     // the bitmap fields as readDib left them
    std::vector<Rgb> colours;    // the colour table's entries
    std::size_t headerBytes = 0; // record bytes readDib consumed
    std::vector<i32> results;    // each row call's result up to the first -1, then one more call's
    std::vector<std::vector<u8>> rows;  // the rows delivered (calls that returned >= 0)
    bool withinRecord = true;    // the reader never passed the end of the record
};

struct DibOptions {
    bool padMonochrome = false;
    u32 bitsOffset = 0;
    std::size_t maxCalls = 64;
    // The record's own length when it is to end before the bytes given (readEnd stays at
    // their end); 0 = all of them.
    std::size_t recordLength = 0;
};

// `record` lies in a heap block of exactly its size, so the sanitizers see any read past it;
// each row goes into a fresh buffer of exactly bytesPerRow bytes.
DibRun runDib(StandaloneHost& host, const std::vector<u8>& record, const DibOptions& options = {});

// A random DIB for the seed: mostly well-formed (so that the row functions are reached) with
// random fields, contents and length, now and then bytes without structure; options to match.
std::vector<u8> randomDib(u32 seed, DibOptions* options);

}  // namespace emfsrc::test
