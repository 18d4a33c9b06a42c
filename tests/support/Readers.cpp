#include "tests/support/Readers.h"

#include <sys/wait.h>
#include <unistd.h>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <iostream>
#include <map>
#include <mutex>

namespace carrelon::test {

namespace {

namespace fs = std::filesystem;

// The first executable called Name on the PATH, with its links followed; "" when none.
fs::path OnPath(const char* Name) {
    const char* path = std::getenv("PATH");
    std::string rest = path != nullptr ? path : "";
    while (true) {
        const size_t colon = rest.find(':');
        const std::string dir = rest.substr(0, colon);
        std::error_code ec;
        const fs::path candidate = fs::path(dir.empty() ? "." : dir) / Name;
        if (fs::is_regular_file(candidate, ec) && access(candidate.c_str(), X_OK) == 0) {
            const fs::path real = fs::canonical(candidate, ec);
            return ec ? candidate : real;
        }
        if (colon == std::string::npos) return {};
        rest = rest.substr(colon + 1);
    }
}

// The system's interpreter, where the distribution's packages are installed.
fs::path Python() {
    std::error_code ec;
    if (fs::exists("/usr/bin/python3", ec)) return "/usr/bin/python3";
    return OnPath("python3");
}

bool PythonImports(const char* Module) {
    const fs::path python = Python();
    if (python.empty()) return false;
    std::string cmd = "'";
    cmd.append(python.string()).append("' -c 'import ").append(Module);
    cmd.append("' >/dev/null 2>&1");
    const int status = std::system(cmd.c_str());
    return status != -1 && WIFEXITED(status) && WEXITSTATUS(status) == 0;
}

// LibreOffice's parts share one program folder, the one soffice on the PATH starts from; a part
// is installed when its library is there (Writer's and Calc's come in their own packages).
bool OfficePart(const char* Library) {
    const fs::path soffice = OnPath("soffice");
    std::error_code ec;
    return !soffice.empty() && fs::exists(soffice.parent_path() / Library, ec);
}

std::string Check(TReader Reader) {
    const auto need = [](bool Present, const char* Package, const char* What) {
        std::string line;
        if (!Present)
            line.append(What)
                .append(" is not installed: install the Debian package ")
                .append(Package);
        return line;
    };
    switch (Reader) {
        case TReader::Python:
            return need(!Python().empty(), "python3", "python3");
        case TReader::Openpyxl:
            return need(PythonImports("openpyxl"), "python3-openpyxl", "openpyxl");
        case TReader::Docx:
            return need(PythonImports("docx"), "python3-docx", "python-docx");
        case TReader::Writer:
            return need(OfficePart("libswlo.so"), "libreoffice-writer-nogui", "LibreOffice Writer");
        case TReader::Calc:
            return need(OfficePart("libsclo.so"), "libreoffice-calc-nogui", "LibreOffice Calc");
        case TReader::Poppler:
            return need(!OnPath("pdfinfo").empty() && !OnPath("pdftotext").empty(), "poppler-utils",
                        "pdfinfo and pdftotext");
    }
    return "unknown reader";
}

}  // namespace

std::string MissingReader(TReader Reader) {
    // Asked once per process for each reader: probing Python costs a start of the interpreter.
    static std::mutex lock;
    static std::map<TReader, std::string> known;
    std::lock_guard<std::mutex> guard(lock);
    auto it = known.find(Reader);
    if (it == known.end()) it = known.emplace(Reader, Check(Reader)).first;
    return it->second;
}

bool ReadersRequired() {
    const char* ci = std::getenv("CI");
    return ci != nullptr && std::strcmp(ci, "true") == 0;
}

bool ReaderForPart(TReader Reader) {
    const std::string missing = MissingReader(Reader);
    if (missing.empty()) return true;
    if (ReadersRequired())
        ADD_FAILURE() << missing << " (CI=true: reader checks may not skip)";
    else
        std::cout << "[ PART LEFT OUT ] " << missing << std::endl;
    return false;
}

}  // namespace carrelon::test
