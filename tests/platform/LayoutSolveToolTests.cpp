/*
 * Checks the layout text language at two levels. The first tests feed scripts through
 * runLayoutText in process, and compare the printed values, the warnings and the error line and
 * message; formatLayoutValue is also checked alone. The last test runs the built layout-solve
 * binary through the shell and compares its exit code, stdout and stderr. Each in-process script
 * gets its own Solver, so no variable or constraint carries over between cases.
 */
#include "tools/layout-solve/LayoutText.h"

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <gtest/gtest.h>
#include <sstream>
#include <string>
#include <sys/wait.h>

using namespace pelmora::layout;

namespace {

struct TextRun {
    TextResult result;
    std::string output;
};

// Output is captured even when the run fails, so a caller can check what was printed before the
// error.
TextRun runText(const std::string& text) {
    Solver solver;
    std::istringstream in(text);
    std::ostringstream out;
    TextRun run;
    run.result = runLayoutText(in, solver, out);
    run.output = out.str();
    return run;
}

// Binary mode keeps the comparison byte for byte. A file that is empty or cannot be opened gives
// an empty string.
std::string readFile(const std::filesystem::path& path) {
    std::ifstream in(path, std::ios::binary);
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

} // namespace

// At x = 120 the weak row can hold: gap sits at its minimum 10, so w = 2*10 + 8 = 28. At x = 290
// the required sum leaves w at most 10, so the weak row gives way while gap stays at 10. Each
// solve prints its own block, ended by a blank line.
TEST(LayoutText, RunsASystemAndPrintsInDeclarationOrder) {
    TextRun run = runText("# comment\n"
                          "var x w gap\n"
                          "x + w <= 300\n"
                          "w == 2*gap + 8 | weak   # trailing comment\n"
                          "gap >= 10\n"
                          "x >= -(2 - 2)\n"
                          "edit x strong\n"
                          "suggest x 120\n"
                          "solve\n"
                          "suggest x 2.9e2\n"
                          "solve\n");
    ASSERT_TRUE(run.result.ok) << run.result.line << ": " << run.result.message;
    EXPECT_EQ(run.output, "x 120\nw 28\ngap 10\n\nx 290\nw 10\ngap 10\n\n");
    EXPECT_TRUE(run.result.warnings.empty());
}

// A solution is printed exactly enough to be read back and checked: the shortest text that
// reads back to the same double, with −0 written as 0.
TEST(LayoutText, ValuesReadBackExactly) {
    const struct {
        double value;
        const char* text;
    } cases[] = {
        {-0.0, "0"},
        {-2.5, "-2.5"},
        {580000, "580000"},
        {-1e-12, "-1e-12"},
        {49.99999999997, "49.99999999997"},
        {1.0 / 3, "0.3333333333333333"},
        {0.1 + 0.2, "0.30000000000000004"},
        {1e300, "1e+300"},
        {5e-324, "5e-324"},
    };
    for (const auto& c : cases) {
        const std::string text = formatLayoutValue(c.value);
        EXPECT_EQ(text, c.text) << c.value;
        // -0.0 passes here too, since it compares equal to the 0 read back; only the text check
        // above tells the two apart.
        EXPECT_EQ(std::strtod(text.c_str(), nullptr), c.value) << text;
    }
}

TEST(LayoutText, ConflictsWarnAndGoOn) {
    TextRun run = runText("var w\nw == 100\nw == 200\nsolve\n");
    ASSERT_TRUE(run.result.ok);
    // The earlier required row wins: w stays 100 and the script still reaches its solve.
    EXPECT_EQ(run.output, "w 100\n\n");
    ASSERT_EQ(run.result.warnings.size(), 1u);
    // Lines count from 1, so the warning points at w == 200, the row that came second.
    EXPECT_EQ(run.result.warnings[0].first, 3);
}

TEST(LayoutText, BadInputNamesTheLineAndStops) {
    // Overflow and range are separate errors: 1e308 + 1e308 is no longer finite, while 2e15 is
    // finite but above the 1e15 limit.
    const struct {
        const char* text;
        int line;
        const char* message;
    } cases[] = {
        {"var x\ny == 1\n", 2, "unknown variable 'y'"},
        {"var x y\nvar x\n", 2, "variable 'x' already declared"},
        {"var x y\nx * y == 3\n", 2, "non-linear term: a product of two variables"},
        {"var x y\n(x + 1) * (y - 1) == 3\n", 2, "non-linear term: a product of two variables"},
        {"var x\nx == 1 | sturdy\n", 2, "unknown strength 'sturdy'"},
        {"var x\nx == 1 | 1500\n", 2, "priority 1500 is out of range 1..1000"},
        {"var x\nx == 1 | 0\n", 2, "priority 0 is out of range 1..1000"},
        {"var x\nx == 1 |\n", 2, "missing strength"},
        {"var x\nx == 1 2\n", 2, "unexpected '2' at end of line"},
        {"var x\nsolve now\n", 2, "unexpected 'now' at end of line"},
        {"var x\nsuggest x 3\n", 2, "'x' is not an edit variable"},
        {"var x\nedit x\nsuggest x\n", 3, "expected a number after 'x', found end of line"},
        {"var x\nedit x\nsuggest x abc\n", 3, "expected a number after 'x', found 'abc'"},
        {"var x\nedit x\nedit x weak\n", 3, "'x' is already an edit variable"},
        {"var x\nedit x required\n", 2, "an edit variable cannot be required"},
        {"var x\nx + 1\n", 2, "expected '==', '<=' or '>=', found end of line"},
        {"var x\nx = 1\n", 2, "expected '==', '<=' or '>=', found '='"},
        {"var x\nx == (1 + x\n", 2, "expected ')', found end of line"},
        {"var x\nx == 1e\n", 2, "unexpected '1e'"},
        {"var x\nx == 12px\n", 2, "unexpected '12px'"},
        {"var x\nx == \n", 2, "missing operand at end of line"},
        {"var\n", 1, "'var' needs at least one name"},
        {"var solve\n", 1, "'solve' is a reserved word"},
        {"var x 3\n", 1, "expected a variable name, found '3'"},
        {"var x y\nx == 1e300*1e300*y + 5\n", 2,
         "a coefficient or constant is not a finite number"},
        {"var x\nx == 1e308 + 1e308\n", 2, "a coefficient or constant is not a finite number"},
        {"var x y\n1e308*x + 1e308*y == 1e308\n", 2,
         "a coefficient or constant is outside the solver's range (constants up to 1e15, "
         "coefficients 1e-6 to 1e9)"},
        {"var x\nx == 2e15\n", 2,
         "a coefficient or constant is outside the solver's range (constants up to 1e15, "
         "coefficients 1e-6 to 1e9)"},
        {"var x\nedit x\nsuggest x 1e308\n", 3,
         "the suggested value is outside the solver's range (up to 1e15)"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        // The added solve would print values if the bad line were let through, which gives the
        // empty-output check below its force.
        TextRun run = runText(std::string(c.text) + "solve\n");
        EXPECT_FALSE(run.result.ok);
        EXPECT_EQ(run.result.line, c.line);
        EXPECT_EQ(run.result.message, c.message);
        EXPECT_EQ(run.output, ""); // stopped before the solve
    }
}

// The built tool on the sample systems, as a shell would run it.
TEST(LayoutSolveTool, SampleSystemsGiveTheirRecordedOutput) {
    // Normalising is purely textual: a/b/../bin becomes a/bin without touching the disk.
    const std::filesystem::path tool =
        (std::filesystem::path(PELMORA_TEST_OUTPUT_DIR) / ".." / "bin" / "layout-solve")
            .lexically_normal();
    if (!std::filesystem::exists(tool)) GTEST_SKIP() << "layout-solve not built";
    const std::filesystem::path data =
        std::filesystem::path(PELMORA_SOURCE_DIR) / "tests" / "data" / "layout";
    const std::filesystem::path out = std::filesystem::path(PELMORA_TEST_OUTPUT_DIR) / "layout";
    // The shell's redirections create files but not directories, so this must come before the
    // first run.
    std::filesystem::create_directories(out);
    auto run = [&](const std::filesystem::path& input, const std::string& name) {
        std::string command = "\"" + tool.string() + "\" < \"" + input.string() + "\" > \"" +
                              (out / (name + ".stdout")).string() + "\" 2> \"" +
                              (out / (name + ".stderr")).string() + "\"";
        int status = std::system(command.c_str());
        // -1 stands for a command that did not exit normally, and can match neither expected code,
        // 0 or 1.
        return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    };
    int samples = 0;
    for (const auto& entry : std::filesystem::directory_iterator(data)) {
        // The expected .out files lie in the same directory and are not inputs.
        if (entry.path().extension() != ".txt") continue;
        std::string name = entry.path().stem().string();
        SCOPED_TRACE(name);
        ++samples;
        EXPECT_EQ(run(entry.path(), name), 0);
        EXPECT_EQ(readFile(out / (name + ".stdout")),
                  readFile(std::filesystem::path(entry.path()).replace_extension(".out")));
    }
    // Without a minimum count, an empty data directory would pass with nothing compared.
    EXPECT_GE(samples, 3);
    // Reads what the loop captured for the conflict sample; a warning goes to stderr and leaves
    // the exit code 0.
    EXPECT_EQ(readFile(out / "conflict.stderr"),
              "layout-solve: line 4: warning: required constraint cannot be satisfied; it is "
              "broken\n");

    // The temporary stream closes at the end of this statement, so the script is fully written
    // before the tool reads it. The product is refused although x is fixed at 1.
    std::ofstream(out / "bad.txt") << "var x w\nx == 1\nw == x * w\nsolve\n";
    EXPECT_EQ(run(out / "bad.txt", "bad"), 1);
    EXPECT_EQ(readFile(out / "bad.stdout"), "");
    EXPECT_EQ(readFile(out / "bad.stderr"),
              "layout-solve: line 3: non-linear term: a product of two variables\n");
}
