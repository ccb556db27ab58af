/*
 * Interprets a small line-based language and drives a constraint solver with it. runLayoutText
 * cuts the comment from each line and hands the rest to a Script, which picks a command by the
 * first word or else parses a constraint. Parsing is recursive descent straight into linear sums,
 * with no syntax tree in between. Declared variables live in the Script from line to line, so a
 * name must be declared before it is used, and made an edit variable before a value is suggested
 * for it. Errors are thrown as Failure and end the run at that line.
 */
#include "tools/layout-solve/LayoutText.h"

#include <cctype>
#include <charconv>
#include <cmath>
#include <cstdio>
#include <istream>
#include <map>
#include <ostream>
#include <string_view>
#include <unordered_map>

namespace pelmora::layout {

namespace {

enum class Tok { end, name, number, plus, minus, star, lparen, rparen, eq, le, ge, bar, bad };

// The text is a view into the line being parsed, so a token must not outlive that line. The number
// has meaning when the kind is number.
struct Token {
    Tok kind = Tok::end;
    std::string_view text;
    double number = 0;
};

// Carries just the message; runLayoutText adds the line number when it catches this.
struct Failure {
    std::string message;
};

// Splits one line (comment already cut) into tokens on demand.
class Lexer {
public:
    explicit Lexer(std::string_view text)
        : text_(text) {
        // Reads the first token at once, so peek() is valid from the start.
        advance();
    }

    // Returns a reference to the current token, which the next take() overwrites. Copy the token
    // if it is needed after that.
    const Token& peek() const { return current_; }
    Token take() {
        Token t = current_;
        advance();
        return t;
    }

private:
    void advance() {
        // The cast matters because isspace is undefined for negative char values. A carriage
        // return counts as space, so lines ending in CR LF parse as well.
        while (pos_ < text_.size() && std::isspace(static_cast<unsigned char>(text_[pos_])))
            ++pos_;
        current_ = Token{};
        if (pos_ >= text_.size()) return;
        std::size_t start = pos_;
        char c = text_[pos_];
        auto single = [&](Tok kind) {
            ++pos_;
            current_ = Token{kind, text_.substr(start, 1)};
        };
        if (std::isalpha(static_cast<unsigned char>(c)) || c == '_') {
            while (pos_ < text_.size() &&
                   (std::isalnum(static_cast<unsigned char>(text_[pos_])) || text_[pos_] == '_'))
                ++pos_;
            current_ = Token{Tok::name, text_.substr(start, pos_ - start)};
        } else if (std::isdigit(static_cast<unsigned char>(c)) || c == '.') {
            lexNumber(start);
        } else if (c == '=' || c == '<' || c == '>') {
            if (pos_ + 1 < text_.size() && text_[pos_ + 1] == '=') {
                pos_ += 2;
                current_ = Token{c == '=' ? Tok::eq : (c == '<' ? Tok::le : Tok::ge),
                                 text_.substr(start, 2)};
            } else {
                // A lone '=', '<' or '>' is no operator here; it becomes a bad token and the
                // parser reports it where it meets it.
                single(Tok::bad);
            }
        } else {
            switch (c) {
            case '+':
                single(Tok::plus);
                break;
            case '-':
                single(Tok::minus);
                break;
            case '*':
                single(Tok::star);
                break;
            case '(':
                single(Tok::lparen);
                break;
            case ')':
                single(Tok::rparen);
                break;
            case '|':
                single(Tok::bar);
                break;
            default:
                single(Tok::bad);
                break;
            }
        }
    }

    // digits [. digits] [e [+-] digits]; a malformed number is one bad token.
    void lexNumber(std::size_t start) {
        auto digits = [&] {
            std::size_t from = pos_;
            while (pos_ < text_.size() && std::isdigit(static_cast<unsigned char>(text_[pos_])))
                ++pos_;
            return pos_ - from;
        };
        // One digit on either side of the point is enough: ".5" and "5." pass, while "." leaves
        // the count at 0 and is bad.
        std::size_t mantissa = digits();
        if (pos_ < text_.size() && text_[pos_] == '.') {
            ++pos_;
            mantissa += digits();
        }
        bool good = mantissa > 0;
        if (good && pos_ < text_.size() && (text_[pos_] == 'e' || text_[pos_] == 'E')) {
            ++pos_;
            if (pos_ < text_.size() && (text_[pos_] == '+' || text_[pos_] == '-')) ++pos_;
            // An exponent needs digits of its own, so "1e" and "1e+" are bad.
            good = digits() > 0;
        }
        // A number running into letters ("12px") is malformed too.
        while (pos_ < text_.size() && (std::isalnum(static_cast<unsigned char>(text_[pos_])) ||
                                       text_[pos_] == '_' || text_[pos_] == '.')) {
            ++pos_;
            good = false;
        }
        std::string_view text = text_.substr(start, pos_ - start);
        current_ = Token{good ? Tok::number : Tok::bad, text};
        if (good) {
            // The shape has been checked above, so what can still fail is the range: "1e999" is
            // well formed but does not fit a double and turns bad. Signs are separate tokens and
            // do not reach this call.
            auto [ptr, ec] =
                std::from_chars(text.data(), text.data() + text.size(), current_.number);
            if (ec != std::errc() || !std::isfinite(current_.number)) current_.kind = Tok::bad;
        }
    }

    std::string_view text_;
    std::size_t pos_ = 0;
    Token current_;
};

std::string quoted(std::string_view text) {
    return "'" + std::string(text) + "'";
}

std::string describeToken(const Token& t) {
    return t.kind == Tok::end ? std::string("end of line") : quoted(t.text);
}

// A linear form over the declared variables (by declaration index).
struct Linear {
    double constant = 0;
    // A variable stays in the map even when its coefficient becomes 0, so x - x does not count as
    // constant and (x - x) * y is refused as non-linear.
    std::map<std::size_t, double> coeffs;
    bool isConstant() const { return coeffs.empty(); }
};

// State of one run. The solver and output belong to the caller; a position in `variables` is the
// index used as key in Linear and as value in `index`.
struct Script {
    Solver& solver;
    std::ostream& output;
    TextResult result;
    std::vector<Variable> variables;
    std::unordered_map<std::string, std::size_t> index;

    std::size_t variable(const Token& t) {
        auto it = index.find(std::string(t.text));
        if (it == index.end()) throw Failure{"unknown variable " + quoted(t.text)};
        return it->second;
    }

    // Rejects leftovers after a complete statement. It makes "0 <= x <= 10" an error at the second
    // '<=', since a constraint has one relation.
    static void expectEnd(Lexer& lex) {
        if (lex.peek().kind != Tok::end)
            throw Failure{"unexpected " + describeToken(lex.peek()) + " at end of line"};
    }

    // Reads a literal with at most one sign, not an expression: "-5" works, "--5" fails, and "2*3"
    // stops after the 2 and is caught by expectEnd.
    static double number(Lexer& lex, const std::string& after) {
        bool negative = false;
        if (lex.peek().kind == Tok::minus || lex.peek().kind == Tok::plus)
            negative = lex.take().kind == Tok::minus;
        if (lex.peek().kind != Tok::number)
            throw Failure{"expected a number after " + after + ", found " +
                          describeToken(lex.peek())};
        double v = lex.take().number;
        return negative ? -v : v;
    }

    // Strength names are looked up here and nowhere else, so they are not reserved and a variable
    // may be called weak.
    static double strengthOf(Lexer& lex) {
        const Token& t = lex.peek();
        if (t.kind == Tok::name) {
            static const std::map<std::string_view, double> names = {
                {"required", strength::required},
                {"strong", strength::strong},
                {"medium", strength::medium},
                {"weak", strength::weak},
            };
            auto it = names.find(t.text);
            if (it == names.end()) throw Failure{"unknown strength " + quoted(t.text)};
            lex.take();
            return it->second;
        }
        if (t.kind == Tok::number) {
            // Work on the copy from here on, because t now refers to the token after the number.
            Token n = lex.take();
            if (!strength::isValid(n.number))
                throw Failure{"priority " + std::string(n.text) + " is out of range 1..1000"};
            return n.number;
        }
        if (t.kind == Tok::end) throw Failure{"missing strength"};
        throw Failure{"unknown strength " + quoted(t.text)};
    }

    // expr := term (('+' | '-') term)*
    Linear expression(Lexer& lex) {
        Linear sum = term(lex);
        while (lex.peek().kind == Tok::plus || lex.peek().kind == Tok::minus) {
            double sign = lex.take().kind == Tok::plus ? 1 : -1;
            Linear rhs = term(lex);
            sum.constant += sign * rhs.constant;
            // A missing entry starts at 0, so repeated variables merge: x + 2*x ends as 3 for x.
            for (auto [v, c] : rhs.coeffs)
                sum.coeffs[v] += sign * c;
        }
        return sum;
    }

    // term := unary ('*' unary)*
    Linear term(Lexer& lex) {
        Linear product = unary(lex);
        while (lex.peek().kind == Tok::star) {
            lex.take();
            Linear rhs = unary(lex);
            if (!product.isConstant() && !rhs.isConstant())
                throw Failure{"non-linear term: a product of two variables"};
            // Puts the factor with variables, if there is one, into product and the plain number
            // into rhs. For 2*(x + 3) the swap leaves x + 3 in product and k = 2, giving 2x + 6.
            if (product.isConstant()) std::swap(product, rhs);
            double k = rhs.constant;
            product.constant *= k;
            for (auto& [v, c] : product.coeffs)
                c *= k;
        }
        return product;
    }

    Linear unary(Lexer& lex) {
        if (lex.peek().kind == Tok::minus || lex.peek().kind == Tok::plus) {
            bool negative = lex.take().kind == Tok::minus;
            // Recursion lets signs stack, so --x is x. A sign binds tighter than '*'.
            Linear value = unary(lex);
            if (negative) {
                value.constant = -value.constant;
                for (auto& [v, c] : value.coeffs)
                    c = -c;
            }
            return value;
        }
        Token t = lex.take();
        Linear value;
        switch (t.kind) {
        case Tok::number:
            value.constant = t.number;
            return value;
        case Tok::name:
            value.coeffs[variable(t)] = 1;
            return value;
        case Tok::lparen:
            value = expression(lex);
            if (lex.peek().kind != Tok::rparen)
                throw Failure{"expected ')', found " + describeToken(lex.peek())};
            lex.take();
            return value;
        case Tok::end:
            throw Failure{"missing operand at end of line"};
        default:
            throw Failure{"unexpected " + describeToken(t)};
        }
    }

    // Drops variables that cancelled out, such as x in x <= x + 5. NaN and infinite coefficients
    // differ from 0, so they are kept and the solver gets to report them.
    Expression toExpression(const Linear& lin) const {
        std::vector<Term> terms;
        for (auto [v, c] : lin.coeffs)
            if (c != 0) terms.push_back(Term{variables[v], c});
        return Expression(std::move(terms), lin.constant);
    }

    void declare(Lexer& lex) {
        if (lex.peek().kind == Tok::end) throw Failure{"'var' needs at least one name"};
        while (lex.peek().kind != Tok::end) {
            Token t = lex.take();
            if (t.kind != Tok::name)
                throw Failure{"expected a variable name, found " + quoted(t.text)};
            // These words select a command at the start of a line, so a constraint beginning with
            // a variable of that name could not be told from the command.
            if (t.text == "var" || t.text == "edit" || t.text == "suggest" || t.text == "solve")
                throw Failure{quoted(t.text) + " is a reserved word"};
            std::string name(t.text);
            if (index.count(name)) throw Failure{"variable " + quoted(name) + " already declared"};
            // The size before the append is the position the new variable is about to take;
            // swapping these two lines would shift the index by one.
            index.emplace(name, variables.size());
            variables.emplace_back(name);
        }
    }

    void edit(Lexer& lex) {
        Token t = lex.take();
        if (t.kind != Tok::name) throw Failure{"expected a variable name after 'edit'"};
        const Variable& v = variables[variable(t)];
        double priority = strength::strong;
        if (lex.peek().kind != Tok::end) priority = strengthOf(lex);
        expectEnd(lex);
        // Tested before the solver is called, so a refused line adds no edit variable.
        if (priority >= strength::required) throw Failure{"an edit variable cannot be required"};
        if (solver.addEditVariable(v, priority) == Status::duplicateEditVariable)
            throw Failure{quoted(t.text) + " is already an edit variable"};
    }

    void suggest(Lexer& lex) {
        Token t = lex.take();
        if (t.kind != Tok::name) throw Failure{"expected a variable name after 'suggest'"};
        const Variable& v = variables[variable(t)];
        double value = number(lex, quoted(t.text));
        expectEnd(lex);
        if (!solver.hasEditVariable(v)) throw Failure{quoted(t.text) + " is not an edit variable"};
        Status status = solver.suggestValue(v, value);
        if (status == Status::invalidValue)
            throw Failure{"the suggested value is not a finite number"};
        if (status == Status::outOfRange)
            throw Failure{"the suggested value is outside the solver's range (up to 1e15)"};
    }

    void solve(Lexer& lex) {
        expectEnd(lex);
        // Must come before the values are read below, as this is where the solver is asked to
        // bring them up to date.
        solver.updateVariables();
        for (const Variable& v : variables)
            output << v.name() << ' ' << formatLayoutValue(v.value()) << '\n';
        output << '\n';
    }

    // Moves everything to the left, so the solver gets a sum compared with zero: w == 2*gap + 8
    // becomes w - 2*gap - 8 == 0. Without a '|' part the constraint is required.
    void constraint(Lexer& lex, int line) {
        Linear lhs = expression(lex);
        Token rel = lex.take();
        Relation relation;
        switch (rel.kind) {
        case Tok::eq:
            relation = Relation::equal;
            break;
        case Tok::le:
            relation = Relation::lessOrEqual;
            break;
        case Tok::ge:
            relation = Relation::greaterOrEqual;
            break;
        default:
            throw Failure{"expected '==', '<=' or '>=', found " + describeToken(rel)};
        }
        Linear rhs = expression(lex);
        double priority = strength::required;
        if (lex.peek().kind == Tok::bar) {
            lex.take();
            priority = strengthOf(lex);
        }
        // The whole line is checked before the solver sees the constraint, so a syntax error
        // leaves no half-read constraint behind.
        expectEnd(lex);
        rhs.constant = -rhs.constant;
        for (auto& [v, c] : rhs.coeffs)
            c = -c;
        lhs.constant += rhs.constant;
        for (auto [v, c] : rhs.coeffs)
            lhs.coeffs[v] += c;
        Constraint c(toExpression(lhs), relation, priority);
        Status status = solver.addConstraint(c);
        // A product or sum that overflowed is an error of the line, not a constraint to drop.
        if (status == Status::invalidValue)
            throw Failure{"a coefficient or constant is not a finite number"};
        if (status == Status::outOfRange)
            throw Failure{"a coefficient or constant is outside the solver's range (constants "
                          "up to 1e15, coefficients 1e-6 to 1e9)"};
        // Unlike the two failures above, this is recorded with its line and the run goes on.
        if (status == Status::unsatisfiable)
            result.warnings.emplace_back(line,
                                         "required constraint cannot be satisfied; it is broken");
    }

    void run(std::string_view text, int line) {
        Lexer lex(text);
        const Token& first = lex.peek();
        // Blank and comment-only lines end here.
        if (first.kind == Tok::end) return;
        if (first.kind == Tok::name) {
            std::string_view word = first.text;
            using Command = void (Script::*)(Lexer&);
            // The word must match exactly; other names fall through and start a constraint. The
            // view points into the line, so it does not change when the command token is taken.
            Command command = word == "var"       ? &Script::declare
                              : word == "edit"    ? &Script::edit
                              : word == "suggest" ? &Script::suggest
                              : word == "solve"   ? &Script::solve
                                                  : nullptr;
            if (command) {
                lex.take();
                (this->*command)(lex);
                return;
            }
        }
        constraint(lex, line);
    }
};

} // namespace

std::string formatLayoutValue(double value) {
    // −0 is 0 to a reader; every other value reads back to the same double.
    if (value == 0) value = 0;
    // The shortest round-trip form of a double needs at most 24 characters, as in
    // -2.2250738585072014e-308, so 32 are enough.
    char buffer[32];
    auto [end, error] = std::to_chars(buffer, buffer + sizeof buffer, value);
    if (error != std::errc()) return "nan";
    return std::string(buffer, end);
}

TextResult runLayoutText(std::istream& input, Solver& solver, std::ostream& output) {
    // Names start empty on each call, while whatever was added to the solver stays with the caller
    // afterwards.
    Script script{solver, output, {}, {}, {}};
    std::string line;
    int number = 0;
    while (std::getline(input, line)) {
        // Counts blank and comment lines too, so reported numbers match the input, starting at 1.
        ++number;
        std::string_view text(line);
        if (std::size_t hash = text.find('#'); hash != std::string_view::npos)
            text = text.substr(0, hash);
        try {
            script.run(text, number);
        } catch (const Failure& failure) {
            // Warnings gathered earlier stay in the result, and output from earlier solve lines
            // has already been written.
            script.result.ok = false;
            script.result.line = number;
            script.result.message = failure.message;
            break;
        }
    }
    return script.result;
}

} // namespace pelmora::layout
