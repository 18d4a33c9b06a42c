// Workbooks assembled part by part in a test: the XML of each part is written by hand and the
// parts are packed into an uncompressed archive here, so that no outside program is needed.
#pragma once

#include <string>
#include <utility>
#include <vector>

namespace carrelon::test {

// Part names and their contents, in archive order.
using TWorkbookParts = std::vector<std::pair<std::string, std::string>>;

// The parts of a workbook of one worksheet "S": SheetData is the content of its <sheetData>,
// Strings the shared strings' <si> items, NumFmts the <numFmt> items, Xfs the <xf> items of
// cellXfs after the default one (xf 0). Font 1 is bold.
TWorkbookParts HandMadeWorkbook(const std::string& SheetData, const std::string& Strings = {},
                                const std::string& NumFmts = {}, const std::string& Xfs = {});

// Replaces the part Name (added when missing); "" as Data removes it.
void SetPart(TWorkbookParts& Parts, const std::string& Name, const std::string& Data);
// Gives the part Name another name.
void RenamePart(TWorkbookParts& Parts, const std::string& Name, const std::string& NewName);

// The archive's bytes (stored, with correct checksums), and the archive written to Path.
std::string PackParts(const TWorkbookParts& Parts);
void WriteParts(const std::string& Path, const TWorkbookParts& Parts);
// The text of the part Name of the archive at Path ("" when it has none).
std::string ReadPart(const std::string& Path, const std::string& Name);

// The namespaces the parts use.
inline constexpr const char* SpreadsheetNs =
    "http://schemas.openxmlformats.org/spreadsheetml/2006/main";
inline constexpr const char* RelationshipsNs =
    "http://schemas.openxmlformats.org/officeDocument/2006/relationships";
inline constexpr const char* PackageRelationshipsNs =
    "http://schemas.openxmlformats.org/package/2006/relationships";

}  // namespace carrelon::test
