#pragma once

#include <QtGlobal>

// What a character of an HTML source is, for the colour it is shown in.
enum class SyntaxKind : quint8 {
    Plain,
    Tag,
    AttributeName,
    AttributeValue,
    Comment,
    Doctype,
    Entity,
    CData,
    Selector,
    Property,
    Value,
    AtRule,
    Number,
    String,
    Keyword,
    Regex,
};
constexpr int SyntaxKindCount = int(SyntaxKind::Regex) + 1;
