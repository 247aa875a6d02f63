// SPDX-License-Identifier: GPL-3.0-or-later
#include "lexer.h"

#include <QtCore/QSet>

#include <cmath>

namespace Mq::Platform::Script::Internal {

// Expects the spelling already folded to lower case, as in Token::lower. The match is exact, so
// passing "Begin" returns false even though "begin" is listed.
bool isReservedWord(const QString &lower)
{
    // The set is filled once, on the first call. C++ static local initialization makes that first
    // fill happen a single time even when calls come from several threads.
    static const QSet<QString> words = [] {
        QSet<QString> s;
        for (const char *w : {"and",
                              "array",
                              "as",
                              "begin",
                              "case",
                              "const",
                              "div",
                              "do",
                              "downto",
                              "else",
                              "end",
                              "except",
                              "finally",
                              "for",
                              "forward",
                              "function",
                              "if",
                              "in",
                              "is",
                              "mod",
                              "nil",
                              "not",
                              "of",
                              "or",
                              "out",
                              "procedure",
                              "program",
                              "raise",
                              "record",
                              "repeat",
                              "set",
                              "shl",
                              "shr",
                              "then",
                              "to",
                              "try",
                              "type",
                              "unit",
                              "until",
                              "uses",
                              "var",
                              "while",
                              "with",
                              "xor",
                              "constructor",
                              "interface",
                              "implementation"})
            s.insert(QString::fromLatin1(w));
        return s;
    }();
    return words.contains(lower);
}

namespace {

// A single forward cursor over the source text. Columns count UTF-16 units, and a tab counts as
// one column, so rows and columns match the QString rather than what an editor shows.
class Lexer
{
public:
    explicit Lexer(const QString &src) : m_src(src) {}

    // The final End or Error token is pushed before returning. The vector therefore always has at
    // least one element, and nothing after an error is produced.
    std::vector<Token> run()
    {
        std::vector<Token> out;
        for (;;) {
            Token t = next();
            out.push_back(t);
            if (t.kind == Tok::End || t.kind == Tok::Error)
                return out;
        }
    }

private:
    // Returns a null QChar past the end. Lookahead such as peek(1) at the last character is then
    // harmless and matches none of the punctuation tests.
    QChar peek(int ahead = 0) const
    {
        const qsizetype i = m_pos + ahead;
        return i < m_src.size() ? m_src[i] : QChar();
    }
    // Precondition: not at end. A newline moves to the next row and resets the column, so in
    // "a\nb" the b is at row 2, column 1.
    void advance()
    {
        if (m_src[m_pos] == '\n') {
            ++m_row;
            m_col = 1;
        } else {
            ++m_col;
        }
        ++m_pos;
    }
    bool atEnd() const { return m_pos >= m_src.size(); }

    // The token keeps the row, column and offset already recorded, so the message points at where
    // the bad token began.
    Token error(Token t, const QString &text)
    {
        t.kind = Tok::Error;
        t.text = text;
        return t;
    }

    // Skips blanks and comments; returns false on an unterminated comment.
    bool skip()
    {
        // Loops so that runs of blanks and comments in any order are all consumed before a token
        // starts.
        while (!atEnd()) {
            const QChar c = peek();
            if (c.isSpace()) {
                advance();
            } else if (c == '/' && peek(1) == '/') {
                // The newline itself is left for the whitespace branch, which is what advances the
                // row count.
                while (!atEnd() && peek() != '\n')
                    advance();
            } else if (c == '{') {
                // The opening position is saved so an unterminated comment is reported where it
                // began, not at the end of the text.
                m_commentRow = m_row;
                m_commentCol = m_col;
                // Brace comments do not nest: "{ a { b } c }" ends at the first '}', and " c }" is
                // then tokenized.
                while (!atEnd() && peek() != '}')
                    advance();
                if (atEnd())
                    return false;
                advance();
            } else if (c == '(' && peek(1) == '*') {
                m_commentRow = m_row;
                m_commentCol = m_col;
                advance();
                advance();
                // Scanning starts after the two opening characters, so "(*)" is not closed by its
                // own star and runs to the end as unterminated.
                while (!atEnd() && !(peek() == '*' && peek(1) == ')'))
                    advance();
                if (atEnd())
                    return false;
                advance();
                advance();
            } else {
                break;
            }
        }
        return true;
    }

    Token next()
    {
        Token t;
        // The position is taken after skipping, so each token's row, column and offset point at
        // its first character.
        const bool closed = skip();
        t.row = m_row;
        t.col = m_col;
        t.offset = int(m_pos);
        if (!closed) {
            t.row = m_commentRow;
            t.col = m_commentCol;
            return error(t, QStringLiteral("Unterminated comment"));
        }
        // At end of text the default token is returned, whose kind is End, positioned just past
        // the last character.
        if (atEnd())
            return t;
        const QChar c = peek();
        // Identifiers start with a letter or underscore. Reserved words also come out as Ident;
        // callers tell them apart through `lower` and isReservedWord.
        if (c.isLetter() || c == '_') {
            qsizetype start = m_pos;
            while (!atEnd() && (peek().isLetterOrNumber() || peek() == '_'))
                advance();
            t.kind = Tok::Ident;
            t.text = m_src.mid(start, m_pos - start);
            t.lower = t.text.toLower();
            return t;
        }
        if (c.isDigit())
            return number(t);
        // Up to 16 hex digits are accepted. A value with the top bit set wraps to a negative
        // Int64, so $FFFFFFFFFFFFFFFF gives -1. A bare "$" or 17 digits is an error.
        if (c == '$') {
            advance();
            uint64_t v = 0;
            int digits = 0;
            while (!atEnd() && isHex(peek())) {
                v = v * 16 + uint64_t(hexValue(peek()));
                ++digits;
                advance();
            }
            if (digits == 0 || digits > 16)
                return error(t, QStringLiteral("Invalid number"));
            t.kind = Tok::Integer;
            t.ival = int64_t(v);
            return t;
        }
        // A quote or '#' both start a string, because the two forms can be chained into one
        // literal.
        if (c == '\'' || c == '#')
            return stringLiteral(t);
        // The first character is consumed here, so two-character operators only need one more
        // advance() for their second character.
        advance();
        switch (c.unicode()) {
        case '+':
            t.kind = Tok::Plus;
            break;
        case '-':
            t.kind = Tok::Minus;
            break;
        case '*':
            t.kind = Tok::Star;
            break;
        case '/':
            t.kind = Tok::Slash;
            break;
        case '=':
            t.kind = Tok::Equal;
            break;
        case '(':
            t.kind = Tok::LParen;
            break;
        case ')':
            t.kind = Tok::RParen;
            break;
        case '[':
            t.kind = Tok::LBracket;
            break;
        case ']':
            t.kind = Tok::RBracket;
            break;
        case ',':
            t.kind = Tok::Comma;
            break;
        case ';':
            t.kind = Tok::Semicolon;
            break;
        case '@':
            t.kind = Tok::At;
            break;
        case '^':
            t.kind = Tok::Caret;
            break;
        case '<':
            t.kind = Tok::Less;
            if (peek() == '=') {
                advance();
                t.kind = Tok::LessEq;
            } else if (peek() == '>') {
                advance();
                t.kind = Tok::NotEqual;
            }
            break;
        case '>':
            t.kind = Tok::Greater;
            if (peek() == '=') {
                advance();
                t.kind = Tok::GreaterEq;
            }
            break;
        case ':':
            t.kind = Tok::Colon;
            if (peek() == '=') {
                advance();
                t.kind = Tok::Assign;
            }
            break;
        case '.':
            t.kind = Tok::Dot;
            if (peek() == '.') {
                advance();
                t.kind = Tok::DotDot;
            }
            break;
        default:
            // The column still points at the offending character, because the position was
            // recorded before advance().
            return error(t, QStringLiteral("Unexpected character '%1'").arg(c));
        }
        return t;
    }

    static bool isHex(QChar c) { return c.isDigit() || (c.toLower() >= 'a' && c.toLower() <= 'f'); }
    static int hexValue(QChar c)
    {
        return c.isDigit() ? c.unicode() - '0' : c.toLower().unicode() - 'a' + 10;
    }

    Token number(Token t)
    {
        qsizetype start = m_pos;
        while (!atEnd() && peek().isDigit())
            advance();
        bool isReal = false;
        // A fraction needs a digit after the dot. "1..5" therefore lexes as Integer 1, DotDot,
        // Integer 5, and "1." as Integer 1 followed by Dot.
        if (peek() == '.' && peek(1).isDigit()) {
            isReal = true;
            advance();
            while (!atEnd() && peek().isDigit())
                advance();
        }
        // An exponent is taken only when a digit follows, possibly after a sign. "1e" is therefore
        // Integer 1 followed by Ident e. The two advances below are safe because this test
        // guarantees both characters exist.
        if (peek().toLower() == 'e' &&
            (peek(1).isDigit() || ((peek(1) == '+' || peek(1) == '-') && peek(2).isDigit()))) {
            isReal = true;
            advance();
            advance();
            while (!atEnd() && peek().isDigit())
                advance();
        }
        const QString text = m_src.mid(start, m_pos - start);
        bool ok = false;
        if (isReal) {
            t.kind = Tok::Real;
            t.rval = text.toDouble(&ok);
        } else {
            t.kind = Tok::Integer;
            t.ival = text.toLongLong(&ok);
            if (!ok) { // beyond Int64: Pascal reads it as a real
                t.kind = Tok::Real;
                t.rval = text.toDouble(&ok);
            }
        }
        // A failed conversion or a non-finite real is reported the same way. A 20-digit literal
        // such as 99999999999999999999 is not an error here: it becomes a Real of about 1e20.
        if (!ok || (t.kind == Tok::Real && !std::isfinite(t.rval)))
            return error(t, QStringLiteral("Invalid number"));
        return t;
    }

    // Reads a run of quoted pieces and #codes with nothing between them, so 'a'#13#10'b' is one
    // four-character String. Any blank ends the literal.
    Token stringLiteral(Token t)
    {
        t.kind = Tok::String;
        while (!atEnd() && (peek() == '\'' || peek() == '#')) {
            if (peek() == '#') {
                advance();
                // The digit count is capped at 8, so the code cannot overflow 32 bits before the
                // range test. #65 and #$41 both give 'A'. A code above $FFFF, or a '#' with no
                // digits, is an error.
                uint32_t code = 0;
                int digits = 0;
                if (peek() == '$') {
                    advance();
                    while (!atEnd() && isHex(peek()) && digits < 8) {
                        code = code * 16 + uint32_t(hexValue(peek()));
                        ++digits;
                        advance();
                    }
                } else {
                    while (!atEnd() && peek().isDigit() && digits < 8) {
                        code = code * 10 + uint32_t(peek().unicode() - '0');
                        ++digits;
                        advance();
                    }
                }
                if (digits == 0 || code > 0xFFFF)
                    return error(t, QStringLiteral("Invalid character code"));
                t.text += QChar(char16_t(code));
                continue;
            }
            // Consumes the opening quote. The loop then copies characters until the closing quote.
            advance();
            for (;;) {
                // Quoted text may not cross a line break.
                if (atEnd() || peek() == '\n')
                    return error(t, QStringLiteral("Unterminated string"));
                if (peek() == '\'') {
                    advance();
                    // A doubled quote stands for one quote, so 'it''s' yields the text it's.
                    if (peek() == '\'') {
                        t.text += QLatin1Char('\'');
                        advance();
                        continue;
                    }
                    break;
                }
                t.text += peek();
                advance();
            }
        }
        return t;
    }

    // A reference, not a copy: the Lexer must not outlive the string. tokenize keeps the Lexer as
    // a temporary that ends before it returns.
    const QString &m_src;
    qsizetype m_pos = 0;
    int m_row = 1, m_col = 1;
    // Position of the most recent comment opener, used only for the unterminated-comment error.
    int m_commentRow = 1, m_commentCol = 1;
};

} // namespace

std::vector<Token> tokenize(const QString &source)
{
    return Lexer(source).run();
}

} // namespace Mq::Platform::Script::Internal
