#pragma once

#include <QStringView>
#include <QtGlobal>

// The elements whose text the HTML standard's tokenizer does not read as
// markup, and where that text ends: at the element's own end tag, and in a
// script not inside the "<!--" ... "-->" of the standard's escaped states
// when a "<script" opened in them has not been closed.
class ElementText
{
public:
    enum Element : quint8 {
        None,
        // A script, and a script of another type (a template, JSON), which
        // ends alike but holds no script to colour.
        Script,
        ScriptData,
        // RAWTEXT: a style sheet, and elements whose text is only text.
        Style,
        Xmp,
        Iframe,
        Noembed,
        Noframes,
        // RCDATA: text with character references.
        Title,
        Textarea,
        // Text to the end of the page.
        Plaintext,
    };

    static bool isRcdata(Element element) { return element == Title || element == Textarea; }

    // Reads text from from on for the end tag that ends the element's text.
    // Returns where the end tag's name ends, at the character that confirms
    // it, with tagStart set to where its '<' is (negative when that is in an
    // earlier piece); -1 when the text ends first. step and matched carry
    // the reading on from piece to piece.
    static qsizetype find(QStringView text, qsizetype from, Element element, quint8 &step, quint8 &matched,
                          qsizetype *tagStart);
    // The length of the end tag's "</name" that the reading has come to the
    // end of, which only the next character can confirm; 0 if none.
    static int pendingEndTag(Element element, quint8 step, quint8 matched);
};
