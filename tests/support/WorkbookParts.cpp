/*
 * Builds small spreadsheet archives in memory without any outside program, and reads single parts
 * back with libzip. HandMadeWorkbook gives the XML parts of a one-sheet workbook, SetPart and
 * RenamePart edit that list, and PackParts turns it into a stored (uncompressed) ZIP archive that
 * WriteParts saves to disk. Each entry's checksum comes from Crc32, and every multi-byte field
 * goes through Put16 and Put32.
 */
#include "tests/support/WorkbookParts.h"

#include <zip.h>

#include <algorithm>
#include <array>
#include <cstdint>
#include <fstream>
#include <stdexcept>

namespace carrelon::test {

namespace {

// Standard reflected CRC-32 with all-ones start and final XOR, as the ZIP format requires. The
// table is built once, on the first call. Example: "" leaves c at 0xFFFFFFFF, and the final XOR
// gives 0.
std::uint32_t Crc32(const std::string& Bytes) {
    static const std::array<std::uint32_t, 256> table = [] {
        std::array<std::uint32_t, 256> t{};
        for (std::uint32_t n = 0; n < 256; ++n) {
            std::uint32_t c = n;
            for (int k = 0; k < 8; ++k)
                c = (c & 1) ? 0xEDB88320u ^ (c >> 1) : c >> 1;
            t[n] = c;
        }
        return t;
    }();
    std::uint32_t c = 0xFFFFFFFFu;
    for (unsigned char b : Bytes)
        c = table[(c ^ b) & 0xFF] ^ (c >> 8);
    return c ^ 0xFFFFFFFFu;
}

// Writes the low 16 bits little-endian, as ZIP fields are laid out. 0x1234 appends the bytes 0x34
// then 0x12.
void Put16(std::string& Out, std::uint32_t V) {
    Out += static_cast<char>(V & 0xFF);
    Out += static_cast<char>((V >> 8) & 0xFF);
}

void Put32(std::string& Out, std::uint32_t V) {
    Put16(Out, V & 0xFFFF);
    Put16(Out, V >> 16);
}

}  // namespace

TWorkbookParts HandMadeWorkbook(const std::string& SheetData, const std::string& Strings,
                                const std::string& NumFmts, const std::string& Xfs) {
    // The worksheet relationship is rId1 in xl/_rels/workbook.xml.rels, which is what sheet "S"
    // points at through r:id. The default xf comes before Xfs, so the first xf passed in is style
    // index 1.
    const std::string ns = std::string("xmlns=\"") + SpreadsheetNs + "\"";
    const std::string rel = RelationshipsNs;
    return {
        {"[Content_Types].xml",
         "<Types xmlns=\"http://schemas.openxmlformats.org/package/2006/content-types\"/>"},
        {"_rels/.rels", std::string("<Relationships xmlns=\"") + PackageRelationshipsNs +
                            "\"><Relationship Id=\"rId1\" Type=\"" + rel +
                            "/officeDocument\" Target=\"xl/workbook.xml\"/></Relationships>"},
        {"xl/workbook.xml", "<workbook " + ns + " xmlns:r=\"" + rel +
                                "\"><sheets><sheet name=\"S\" sheetId=\"1\" "
                                "r:id=\"rId1\"/></sheets></workbook>"},
        {"xl/_rels/workbook.xml.rels",
         std::string("<Relationships xmlns=\"") + PackageRelationshipsNs +
             "\"><Relationship Id=\"rId1\" Type=\"" + rel +
             "/worksheet\" Target=\"worksheets/sheet1.xml\"/><Relationship Id=\"rId2\" Type=\"" +
             rel +
             "/sharedStrings\" Target=\"sharedStrings.xml\"/><Relationship Id=\"rId3\" Type=\"" +
             rel + "/styles\" Target=\"styles.xml\"/></Relationships>"},
        {"xl/sharedStrings.xml", "<sst " + ns + ">" + Strings + "</sst>"},
        {"xl/styles.xml", "<styleSheet " + ns + "><numFmts>" + NumFmts +
                              "</numFmts><fonts><font><sz val=\"11\"/><name val=\"Calibri\"/></"
                              "font><font><b/><sz val=\"11\"/><name val=\"Calibri\"/></font></"
                              "fonts><fills><fill><patternFill patternType=\"none\"/></"
                              "fill><fill><patternFill patternType=\"gray125\"/></fill></"
                              "fills><borders><border/></borders><cellXfs><xf numFmtId=\"0\" "
                              "fontId=\"0\" fillId=\"0\" borderId=\"0\"/>" +
                              Xfs + "</cellXfs></styleSheet>"},
        {"xl/worksheets/sheet1.xml",
         "<worksheet " + ns + "><sheetData>" + SheetData + "</sheetData></worksheet>"},
    };
}

void SetPart(TWorkbookParts& Parts, const std::string& Name, const std::string& Data) {
    const auto it =
        std::find_if(Parts.begin(), Parts.end(), [&](const auto& P) { return P.first == Name; });
    // Only the first part with this name is replaced or removed.
    if (Data.empty()) {
        if (it != Parts.end()) Parts.erase(it);
    } else if (it != Parts.end()) {
        it->second = Data;
    } else {
        Parts.emplace_back(Name, Data);
    }
}

void RenamePart(TWorkbookParts& Parts, const std::string& Name, const std::string& NewName) {
    // Unlike SetPart, this renames every part with the name.
    for (auto& p : Parts)
        if (p.first == Name) p.first = NewName;
}

std::string PackParts(const TWorkbookParts& Parts) {
    std::string out, directory;
    for (const auto& [name, data] : Parts) {
        // The offset is taken before the local header is written, so the central directory entry
        // can point back to it.
        const auto offset = static_cast<std::uint32_t>(out.size());
        const std::uint32_t crc = Crc32(data);
        const auto size = static_cast<std::uint32_t>(data.size());
        const auto nameSize = static_cast<std::uint32_t>(name.size());
        Put32(out, 0x04034b50);
        // Flags of 0 mean the sizes and CRC sit in this header, with no trailing data descriptor.
        // Since the method is stored, the compressed and uncompressed sizes are the same value.
        Put16(out, 20);  // version needed
        Put16(out, 0);   // flags
        Put16(out, 0);   // stored
        // A zero time and date keep the bytes independent of the clock, so the same parts always
        // pack to identical bytes.
        Put32(out, 0);   // time and date
        Put32(out, crc);
        Put32(out, size);
        Put32(out, size);
        Put16(out, nameSize);
        Put16(out, 0);
        out += name;
        out += data;
        // The central directory is built in parallel in a separate buffer and appended only after
        // all the file data.
        Put32(directory, 0x02014b50);
        // Version made by, then version needed.
        Put16(directory, 20);
        Put16(directory, 20);
        for (int k = 0; k < 2; ++k)
            Put16(directory, 0);  // flags, method
        Put32(directory, 0);      // time and date
        Put32(directory, crc);
        Put32(directory, size);
        Put32(directory, size);
        Put16(directory, nameSize);
        for (int k = 0; k < 4; ++k)
            Put16(directory, 0);  // extra, comment, disk, internal attributes
        Put32(directory, 0);      // external attributes
        Put32(directory, offset);
        directory += name;
    }
    const auto directoryOffset = static_cast<std::uint32_t>(out.size());
    out += directory;
    // The end record follows. It has two zero disk numbers, the entry count for this disk and in
    // total, then the directory's size and start, and a comment length of 0.
    Put32(out, 0x06054b50);
    Put32(out, 0);  // disks
    Put16(out, static_cast<std::uint32_t>(Parts.size()));
    Put16(out, static_cast<std::uint32_t>(Parts.size()));
    Put32(out, static_cast<std::uint32_t>(directory.size()));
    Put32(out, directoryOffset);
    Put16(out, 0);
    return out;
}

void WriteParts(const std::string& Path, const TWorkbookParts& Parts) {
    const std::string bytes = PackParts(Parts);
    // trunc overwrites any existing file. A stream that failed to open ignores the write, so the
    // single check after writing catches both failures.
    std::ofstream out(Path, std::ios::binary | std::ios::trunc);
    out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
    if (!out) throw std::runtime_error("cannot write " + Path);
}

std::string ReadPart(const std::string& Path, const std::string& Name) {
    int error = 0;
    zip_t* zip = zip_open(Path.c_str(), ZIP_RDONLY, &error);
    // An unreadable archive gives "", the same result as a missing or empty part.
    if (zip == nullptr) return {};
    std::string out;
    if (zip_file_t* f = zip_fopen(zip, Name.c_str(), 0)) {
        char buf[65536];
        for (zip_int64_t n; (n = zip_fread(f, buf, sizeof buf)) > 0;)
            out.append(buf, static_cast<size_t>(n));
        zip_fclose(f);
    }
    // The archive was opened read-only, so it is closed without writing anything back.
    zip_discard(zip);
    return out;
}

}  // namespace carrelon::test
