/*
 * Test support for the automation suite, built on shell commands run through popen with every
 * argument single-quoted. Begin and End bracket each test. Begin resets the automation servers,
 * injections, call log, Word server version and workbook read limits. It also installs a show hook
 * that saves each shown document into a fresh temporary folder, which End removes. RunPython first
 * checks that the interpreter and the requested modules import, then runs the script.
 * ConvertWithLibreOffice runs headless soffice with a throwaway profile and returns the converted
 * file's path.
 */
#include "tests/support/OfficeTestSupport.h"

#include <sys/wait.h>
#include <array>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <random>
#include <sstream>

namespace carrelon::test {

namespace {

// Each embedded quote closes the quoted run, adds an escaped quote and reopens it, so it's becomes
// 'it'\''s' and the shell passes it through literally.
std::string Quote(const std::string& S) {
    std::ostringstream q;
    q << '\'';
    for (char c : S) {
        if (c == '\'')
            q << "'\\''";
        else
            q << c;
    }
    q << '\'';
    return q.str();
}

// Reads the command's stdout in 4096-byte blocks until end of file; returns -1 when popen fails or
// the process did not exit normally, such as when a signal killed it.
int Run(const std::string& Command, std::string& Out) {
    Out.clear();
    FILE* p = popen(Command.c_str(), "r");
    if (p == nullptr) return -1;
    std::array<char, 4096> buf;
    size_t n = 0;
    while ((n = fread(buf.data(), 1, buf.size(), p)) > 0)
        Out.append(buf.data(), n);
    const int status = pclose(p);
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

// The system's interpreter, where the distribution's packages are installed.
std::string Python() {
    return std::filesystem::exists("/usr/bin/python3") ? "/usr/bin/python3" : "python3";
}

}  // namespace

void TOleTestState::Begin() {
    ResetOleServers();
    ClearOleInjections();
    SetOleCallLog(nullptr);
    SetWordServerVersion("16.0");
    SetWorkbookReadLimits(TWorkbookReadLimits{});
    // The hook reads Dir only when called, so setting Dir after installing it is fine; names come
    // from the count saved so far, giving shown0.pdf, then shown1.pdf.
    SetOfficeShowHook([this](const TOfficeShowRequest& R) {
        const std::string file =
            (Dir / ("shown" + std::to_string(Shown.size()) + R.Extension)).string();
        R.SaveTo(file);
        Shown.push_back(file);
    });
    std::random_device rd;
    Dir = std::filesystem::temp_directory_path() / ("carrelon-ole-" + std::to_string(rd()));
    std::filesystem::create_directories(Dir);
}

void TOleTestState::End() {
    SetOleCallLog(nullptr);
    ClearOleInjections();
    ResetOleServers();
    SetOfficeShowHook(nullptr);
    // The error_code overload keeps a missing or busy folder from throwing during teardown.
    std::error_code ec;
    std::filesystem::remove_all(Dir, ec);
}

int RunPython(const std::string& Script, const std::vector<std::string>& Args, std::string& Out,
              const std::vector<std::string>& Modules) {
    std::ostringstream imports;
    imports << "import sys";
    for (const auto& m : Modules)
        imports << ", " << m;
    std::ostringstream probe;
    // With Modules {"openpyxl"} the probe runs import sys, openpyxl; any failure returns -1 before
    // the script runs.
    probe << Python() << " -c " << Quote(imports.str()) << " 2>/dev/null";
    std::string ignored;
    if (Run(probe.str(), ignored) != 0) return -1;
    std::ostringstream cmd;
    cmd << Python() << " -c " << Quote(Script);
    for (const auto& a : Args)
        cmd << ' ' << Quote(a);
    // Merges the script's stderr into Out so that tracebacks reach the test.
    cmd << " 2>&1";
    return Run(cmd.str(), Out);
}

std::string ConvertWithLibreOffice(const std::string& File, const std::string& Format,
                                   const std::string& OutDir, const std::string& InFilter) {
    // LibreOffice keeps the results a workbook file holds unless told to recalculate on load;
    // judged by what it computes, a workbook must be recalculated, so the fresh profile says so.
    const std::filesystem::path profile = std::filesystem::path(OutDir) / "lo-profile";
    std::error_code ec;
    std::filesystem::create_directories(profile / "user", ec);
    std::ofstream(profile / "user" / "registrymodifications.xcu")
        << "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
           "<oor:items xmlns:oor=\"http://openoffice.org/2001/registry\" "
           "xmlns:xs=\"http://www.w3.org/2001/XMLSchema\" "
           "xmlns:xsi=\"http://www.w3.org/2001/XMLSchema-instance\">\n"
           "<item oor:path=\"/org.openoffice.Office.Calc/Formula/Load\"><prop "
           "oor:name=\"OOXMLRecalcMode\" oor:op=\"fuse\"><value>0</value></prop></item>\n"
           "<item oor:path=\"/org.openoffice.Office.Calc/Formula/Load\"><prop "
           "oor:name=\"ODFRecalcMode\" oor:op=\"fuse\"><value>0</value></prop></item>\n"
           "</oor:items>\n";
    std::string out;
    std::ostringstream cmd;
    // timeout stops a hung soffice after 120 seconds with a nonzero exit, which makes the result
    // "".
    cmd << "timeout 120 soffice -env:UserInstallation=" << Quote("file://" + profile.string())
        << " --headless";
    if (!InFilter.empty()) cmd << " --infilter=" << Quote(InFilter);
    cmd << " --convert-to " << Quote(Format) << " --outdir " << Quote(OutDir) << ' ' << Quote(File)
        << " 2>&1";
    if (Run(cmd.str(), out) != 0) return {};
    std::filesystem::path p(File);
    // Only the part before ':' names the extension, so "csv:Text" with book.xlsx expects
    // OutDir/book.csv.
    const std::string ext = Format.substr(0, Format.find(':'));
    const std::filesystem::path result =
        std::filesystem::path(OutDir) / (p.stem().string() + "." + ext);
    return std::filesystem::exists(result) ? result.string() : std::string();
}

}  // namespace carrelon::test
