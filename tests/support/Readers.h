// The outside programs that read the files the component writes, or write files for it to read:
// Python with openpyxl or python-docx, LibreOffice Writer and Calc, poppler's tools. A check asks
// for exactly the reader it uses; a missing one skips the check with one line naming the Debian
// package, except under CI=true, where a skipped reader check would pass unseen: there it fails.
#pragma once

#include <gtest/gtest.h>

#include <string>

namespace carrelon::test {

enum class TReader { Python, Openpyxl, Docx, Writer, Calc, Poppler };

// "" when Reader can run here; otherwise one line naming the Debian package that brings it.
std::string MissingReader(TReader Reader);

// True when CI=true is in the environment: reader checks may not be skipped.
bool ReadersRequired();

// For the one part of a check that needs Reader beside parts that do not: true when Reader can
// run; otherwise the part is left out with one line on the output (under CI=true, a failure).
bool ReaderForPart(TReader Reader);

}  // namespace carrelon::test

// Skips the current test (fails it under CI=true) when the reader is missing. Usable in a test
// body or a fixture's SetUp.
#define CARRELON_NEED_READER(reader)                                                    \
    do {                                                                                \
        const std::string carrelonMissing_ = ::carrelon::test::MissingReader(reader);   \
        if (!carrelonMissing_.empty()) {                                                \
            if (::carrelon::test::ReadersRequired())                                    \
                FAIL() << carrelonMissing_ << " (CI=true: reader checks may not skip)"; \
            GTEST_SKIP() << carrelonMissing_;                                           \
        }                                                                               \
    } while (false)
