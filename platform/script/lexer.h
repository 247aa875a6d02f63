// SPDX-License-Identifier: GPL-3.0-or-later
// Splits Pascal source into tokens with 1-based row and column. Keywords and identifiers are
// matched without regard to case; `lower` holds the folded spelling.
#pragma once

#include <QtCore/QString>

#include <vector>

namespace Mq::Platform::Script::Internal {

enum class Tok {
    End,
    Ident,
    Integer,
    Real,
    String, // String: quoted text and #nn codes
    Plus,
    Minus,
    Star,
    Slash,
    Equal,
    NotEqual,
    Less,
    LessEq,
    Greater,
    GreaterEq,
    LParen,
    RParen,
    LBracket,
    RBracket,
    Comma,
    Semicolon,
    Colon,
    Assign,
    Dot,
    DotDot,
    At,
    Caret,
    Error
};

struct Token
{
    Tok kind = Tok::End;
    QString text;  // identifier spelling, string value, or the error text
    QString lower; // identifiers only
    int64_t ival = 0;
    double rval = 0;
    int row = 1, col = 1, offset = 0;
    bool is(const char *keyword) const
    {
        return kind == Tok::Ident && lower == QLatin1String(keyword);
    }
};

// Tokenizes the whole text; the last token is End, or Error with the message in `text`.
std::vector<Token> tokenize(const QString &source);

bool isReservedWord(const QString &lower);

} // namespace Mq::Platform::Script::Internal
