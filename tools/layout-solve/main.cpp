// layout-solve: reads the layout text format (see tools/layout-solve/LayoutText.h) on
// standard input and writes the values that each `solve` asks for on standard output.
#include "tools/layout-solve/LayoutText.h"

#include <cstring>
#include <iostream>

int main(int argc, char** argv) {
    if (argc > 1) {
        bool help = std::strcmp(argv[1], "-h") == 0 || std::strcmp(argv[1], "--help") == 0;
        (help ? std::cout : std::cerr) << "usage: layout-solve < system.txt\n";
        return help ? 0 : 2;
    }
    std::ios::sync_with_stdio(false);
    pelmora::layout::Solver solver;
    pelmora::layout::TextResult result =
        pelmora::layout::runLayoutText(std::cin, solver, std::cout);
    std::cout.flush();
    for (const auto& [line, what] : result.warnings)
        std::cerr << "layout-solve: line " << line << ": warning: " << what << '\n';
    if (!result.ok) {
        std::cerr << "layout-solve: line " << result.line << ": " << result.message << '\n';
        return 1;
    }
    return 0;
}
