/*
 * Builds the benchmark's HTML inputs from a seeded pseudo-random stream. Document decides what
 * comes next, element by element, and hands every tag and word to Writer, which owns the layout.
 * Writer keeps a stack of open block elements for indentation and a separate list of open
 * text-holding elements. It builds one line at a time and wraps between tokens at LineWidth
 * characters, or writes everything unbroken in one-line mode. Document draws from its Random in a
 * fixed order that depends neither on layout nor on whether comments are written, so all three
 * public functions produce the same sequence of content.
 */
#include "bench/inputs/HtmlGenerator.h"

#include <QList>

#include <array>

namespace {

// Counted in characters, not bytes, and including the indentation; a token that is first on its
// line never wraps, so one longer than the room left stays where it is.
constexpr int LineWidth = 80;

// A fixed-seed generator of our own: the standard distributions may differ
// from one library to the next, and the inputs must not.
class Random
{
public:
    // Adds a fixed constant to the state and scrambles the sum with shifts and multiplications, so
    // each call gives a new 64-bit value and the whole sequence depends only on the starting
    // state.
    quint64 next()
    {
        m_state += 0x9E3779B97F4A7C15ull;
        quint64 z = m_state;
        z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ull;
        z = (z ^ (z >> 27)) * 0x94D049BB133111EBull;
        return z ^ (z >> 31);
    }
    // A value from 0 to n-1, taken as the remainder of next(); n must be positive. chance(12) is
    // true for draws 0 to 11, twelve out of a hundred.
    int below(int n) { return int(next() % quint64(n)); }
    bool chance(int percent) { return below(100) < percent; }
    // Any element of the array with equal weight, chosen by index below(N).
    template <typename T, size_t N>
    const T &pick(const std::array<T, N> &items)
    {
        return items[below(int(N))];
    }

private:
    // Every Random starts from this same seed, so each Document replays the same sequence of
    // draws.
    quint64 m_state = 20240611;
};

// Mostly English, as pages are, with a share of other scripts in between.
const std::array<const char *, 48> englishWords = {
    "the",      "editor",  "keeps", "every", "window", "of",     "markup",  "open",      "while", "you",
    "type",     "and",     "a",     "page",  "loads",  "in",     "browser", "with",      "its",   "history",
    "document", "file",    "saved", "under", "path",   "menu",   "toolbar", "status",    "bar",   "shows",
    "what",     "happens", "when",  "text",  "is",     "pasted", "from",    "clipboard", "into",  "selection",
    "long",     "line",    "wraps", "at",    "right",  "margin", "quickly", "here"};
// Picked in place of an English word 12 times in 100 (see word()); they hold characters of two to
// four UTF-8 bytes, which characters() must count as one each.
const std::array<const char *, 24> otherWords = {"Straße", "Größe", "Übung",     "fünf",   "déjà",  "élève",
                                                 "garçon", "où",    "niño",      "mañana", "λόγος", "θάλασσα",
                                                 "привет", "книга", "время",     "日本語", "東京",  "文字列",
                                                 "編集",   "naïve", "coöperate", "Ærø",    "😀",     "📄"};
// Each is written as a single token in running text, so wrapping never splits one.
const std::array<const char *, 6> entities = {"&amp;", "&nbsp;", "&lt;", "&gt;", "&quot;", "&copy;"};
// Used only inside inline span styles; the rgb and hsl forms contain spaces but go into the style
// attribute whole, inside one token.
const std::array<const char *, 8> colours = {"#1a4d8f", "#8f1a4d", "#2e7d32",           "#6a1b9a",
                                             "#ef6c00", "#37474f", "rgb(120, 40, 200)", "hsl(200, 60%, 40%)"};
const std::array<const char *, 6> classes = {"note", "warning", "lead", "muted", "highlight", "aside"};

// Counts UTF-8 code points by skipping continuation bytes, those of the form 10xxxxxx: "Größe" is
// 7 bytes and counts as 5. Line widths use this count, so multi-byte words do not make lines wrap
// early.
int characters(const QByteArray &utf8)
{
    int count = 0;
    for (char c : utf8)
        count += (uchar(c) & 0xC0) != 0x80;
    return count;
}

// m_out holds finished lines and m_line the one being built. Blocks must be closed in the reverse
// order they were opened, and each closeFlowing must follow an openFlowing, because both take the
// last entry of their list.
class Writer
{
public:
    explicit Writer(bool oneLine)
        : m_oneLine(oneLine)
    {
    }

    // Flushes the pending line first, otherwise the last line would be missing; the buffers are
    // not cleared afterwards.
    QByteArray take()
    {
        flush();
        return m_out;
    }
    // Includes the unfinished line, so Document's size check sees everything written so far.
    qint64 size() const { return m_out.size() + m_line.size(); }

    // Block elements start and end on lines of their own.
    void open(const QByteArray &tag, const QByteArray &attributes = {})
    {
        // Flushing before and after puts the tag alone on its line. The tag is pushed only after
        // it is written, so it gets its parent's indent and its content gets two more spaces.
        flush();
        token('<' + tag + (attributes.isEmpty() ? QByteArray() : ' ' + attributes) + '>');
        flush();
        m_stack.append(tag);
    }
    void close()
    {
        flush();
        // takeLast() runs before token() computes the indent, so the closing tag lines up with its
        // opening tag.
        token("</" + m_stack.takeLast() + '>');
        flush();
    }
    // Elements that hold text start a line and let their text flow after
    // them, the way people write paragraphs and list items.
    void openFlowing(const QByteArray &tag, const QByteArray &attributes = {})
    {
        flush();
        token('<' + tag + (attributes.isEmpty() ? QByteArray() : ' ' + attributes) + '>');
        // Set after the tag so the first word sticks to it, as in "<p>The" rather than "<p> The".
        // There is no flush here, so the text continues on the tag's line.
        m_fresh = true;
        m_flowing.append(tag);
    }
    void closeFlowing()
    {
        // The closing tag is glued to the last word. The line ends only once no flowing element is
        // still open, so an item or row is one logical line, wrapped as needed.
        glued("</" + m_flowing.takeLast() + '>');
        if (m_flowing.isEmpty())
            flush();
    }
    void closeAll()
    {
        // Only blocks are closed here; flowing elements are not touched, so they must already be
        // closed.
        while (!m_stack.isEmpty())
            close();
    }
    // A whole line as it is, such as a rule of a style sheet.
    void verbatim(const QByteArray &text)
    {
        // Text of any width goes on a line of its own: as the first token on a fresh line, it
        // never wraps. In one-line mode, flushing adds no break, so successive verbatim lines run
        // straight into each other.
        flush();
        token(text);
        flush();
    }

    // Flowing content: words and inline tags, wrapped at the line width.
    void token(const QByteArray &text, bool spaceBefore = true)
    {
        // Two spaces per open block element; open flowing elements add none.
        const int indent = 2 * int(m_stack.size());
        if (m_line.isEmpty()) {
            if (!m_oneLine)
                m_line = QByteArray(indent + (m_continued ? 2 : 0), ' ');
            // The width starts at the indent, and m_fresh keeps the first token from getting a
            // leading space.
            m_width = int(m_line.size());
            m_fresh = true;
        } else if (!m_oneLine && m_width + 1 + characters(text) > LineWidth && !m_fresh) {
            // The recursive call starts the continuation line with the extra indent and no leading
            // space. m_continued is reset afterwards, so lines begun later return to the normal
            // indent.
            m_continued = true;
            flush();
            token(text, false);
            m_continued = false;
            return;
        }
        // With spaceBefore false the token joins the previous one, as closing tags and the full
        // stop do.
        if (spaceBefore && !m_fresh)
            append(" ");
        append(text);
        m_fresh = false;
    }
    void glued(const QByteArray &text) { token(text, false); }
    // Words, each a token of its own so that the line may wrap between them.
    void words(const QByteArray &text, bool gluedToPrevious = false)
    {
        // Splits on single spaces. With gluedToPrevious, only the first word attaches to what came
        // before, such as link text right after "<a ...>".
        const QList<QByteArray> parts = text.split(' ');
        for (qsizetype i = 0; i < parts.size(); ++i)
            token(parts.at(i), i > 0 || !gluedToPrevious);
    }

private:
    // Keeps m_width in characters alongside the bytes in m_line.
    void append(const QByteArray &text)
    {
        m_line += text;
        m_width += characters(text);
    }
    void flush()
    {
        // An empty line writes nothing, so back-to-back flushes between blocks never leave blank
        // lines.
        if (m_line.isEmpty())
            return;
        m_out += m_line;
        // One-line mode adds no break, so the whole document comes out as a single line.
        if (!m_oneLine)
            m_out += '\n';
        m_line.clear();
    }

    bool m_oneLine;
    QByteArray m_out;
    QByteArray m_line;
    int m_width = 0;
    // True when the next token gets no leading space and may not wrap: at the start of a line and
    // right after an opening flowing tag.
    bool m_fresh = true;
    // True only during the recursive call that starts a wrapped line.
    bool m_continued = false;
    // Open block tags, innermost last; its size sets the indent.
    QList<QByteArray> m_stack;
    // Open flowing tags, innermost last; a line is ended once this list is empty again.
    QList<QByteArray> m_flowing;
};

// Decides the content. Each random draw comes from m_random in an order that does not depend on
// the Writer's mode or on m_comments.
class Document
{
public:
    Document(bool oneLine, bool comments)
        : m_w(oneLine)
        , m_comments(comments)
    {
    }

    // Adds chapters until the written size reaches bytes. The check runs only between chapters, so
    // the result passes bytes by up to one chapter plus the closing tags. When bytes is no more
    // than the size of the head and navigation, no chapter is written.
    QByteArray write(qint64 bytes)
    {
        m_w.verbatim("<!DOCTYPE html>");
        m_w.open("html", "lang=\"en\"");
        head();
        m_w.open("body", "class=\"manual\" data-theme=\"light\"");
        navigation();
        for (int chapter = 1; m_w.size() < bytes; ++chapter)
            this->chapter(chapter);
        if (m_comments)
            m_w.verbatim("<!-- end of the manual -->");
        // Only body and html are still open here; this closes them.
        m_w.closeAll();
        return m_w.take();
    }

private:
    QByteArray word()
    {
        // 12 words in 100 come from otherWords.
        return m_random.chance(12) ? QByteArray(m_random.pick(otherWords)) : QByteArray(m_random.pick(englishWords));
    }
    // Joined by single spaces, so Writer::words can split them into separate tokens again;
    // words(3) draws three words.
    QByteArray words(int count)
    {
        QByteArray text = word();
        for (int i = 1; i < count; ++i)
            text += ' ' + word();
        return text;
    }

    void head()
    {
        m_w.open("head");
        m_w.verbatim("<meta charset=\"utf-8\">");
        m_w.verbatim("<meta name=\"viewport\" content=\"width=device-width, initial-scale=1\">");
        m_w.verbatim("<title>Benchmark manual: Größe und Übung</title>");
        m_w.open("style");
        m_w.verbatim("body { font-family: \"DejaVu Sans\", sans-serif; margin: 0 auto; max-width: 60em; }");
        m_w.verbatim("section.chapter > h2 { border-bottom: 1px solid #ccc; padding: 0.2em 0; }");
        m_w.verbatim(".card { box-shadow: 0 1px 3px rgba(0, 0, 0, 0.2); border-radius: 4px; }");
        m_w.verbatim("table.data td, table.data th { padding: 2px 6px; text-align: left; }");
        m_w.verbatim(".note::before { content: \"\\2139  \"; color: #1a4d8f; }");
        m_w.close();
        // No line comments in scripts: a page written as one line must still run.
        m_w.open("script");
        m_w.verbatim("var manual = { chapters: 0, seen: {} };");
        m_w.verbatim("function markSeen(id) { manual.seen[id] = (manual.seen[id] || 0) + 1; }");
        m_w.verbatim("document.addEventListener(\"DOMContentLoaded\", function () {");
        m_w.verbatim("  manual.chapters = document.querySelectorAll(\"section.chapter\").length;");
        m_w.verbatim("});");
        m_w.close();
        m_w.close();
    }

    // Always lists chapters 1 to 8, whatever number of chapters write() goes on to add.
    void navigation()
    {
        m_w.open("nav", "id=\"toc\" aria-label=\"Contents\"");
        m_w.open("ul", "class=\"toc\"");
        for (int i = 1; i <= 8; ++i) {
            m_w.openFlowing("li");
            // The link is glued to "<li>", and its words to the link, giving lines such as <li><a
            // href="#chapter-1">word word word</a></li>.
            m_w.glued("<a href=\"#chapter-" + QByteArray::number(i) + "\">");
            m_w.words(words(3), true);
            m_w.glued("</a>");
            m_w.closeFlowing();
        }
        m_w.close();
        m_w.close();
    }

    void chapter(int number)
    {
        // The same id is what the navigation links point to and what the chapter's inline script
        // looks up.
        const QByteArray id = "chapter-" + QByteArray::number(number);
        m_w.open("section", "class=\"chapter\" id=\"" + id + "\" data-index=\"" + QByteArray::number(number) + '"');
        m_w.openFlowing("h2", "title=\"" + words(2) + '"');
        // The number is glued to the heading's opening tag, and the 2 to 6 title words follow it
        // with spaces.
        m_w.glued(QByteArray::number(number) + '.');
        m_w.words(words(2 + m_random.below(5)));
        m_w.closeFlowing();
        // Two to five paragraphs, then the optional blocks, each chance drawn in this fixed order.
        for (int i = 0, n = 2 + m_random.below(4); i < n; ++i)
            paragraph();
        if (m_random.chance(50))
            card();
        if (m_random.chance(40))
            list();
        if (m_random.chance(30))
            table();
        if (m_random.chance(35))
            inlineScript(id);
        if (m_random.chance(20)) {
            // The words are drawn either way, so that the rest stays the same.
            const QByteArray comment = "<!-- " + words(6) + " -->";
            if (m_comments)
                m_w.verbatim(comment);
        }
        m_w.close();
    }

    void paragraph()
    {
        // 30 paragraphs in 100 get a class; the class is only picked, and drawn, in that case.
        m_w.openFlowing("p",
                        m_random.chance(30) ? "class=\"" + QByteArray(m_random.pick(classes)) + '"' : QByteArray());
        // 20 to 79 items. Each of the six special cases comes one time in 30, and a plain word
        // comes the other 24 times.
        for (int i = 0, n = 20 + m_random.below(60); i < n; ++i) {
            switch (m_random.below(30)) {
            case 0:
                // The opening tag is spaced from what precedes it, and the link text is glued to
                // the tag.
                m_w.token("<a href=\"https://example.org/wiki/" + QByteArray::number(m_random.below(9999))
                          + "?s=1&amp;p=2\" title=\"" + word() + "\">");
                m_w.words(words(1 + m_random.below(3)), true);
                m_w.glued("</a>");
                break;
            case 1:
                m_w.token("<span style=\"color: " + QByteArray(m_random.pick(colours))
                          + "; font-weight: " + (m_random.chance(50) ? "bold" : "normal") + "\">");
                m_w.words(words(1 + m_random.below(4)), true);
                m_w.glued("</span>");
                break;
            case 2: {
                const QByteArray tag = m_random.chance(50) ? "em" : "strong";
                m_w.token('<' + tag + '>');
                m_w.glued(word());
                m_w.glued("</" + tag + '>');
                break;
            }
            case 3:
                m_w.token("<code>");
                m_w.glued("document.title");
                m_w.glued("</code>");
                break;
            case 4:
                m_w.token(m_random.pick(entities));
                break;
            case 5:
                m_w.token("<br>");
                break;
            default:
                m_w.token(word());
                break;
            }
        }
        // The full stop is glued to the last item, and then the closing tag is glued to the full
        // stop.
        m_w.glued(".");
        m_w.closeFlowing();
    }

    void card()
    {
        // Two nested blocks, so the heading, paragraph and image are indented two levels deeper
        // than the section.
        m_w.open("div", "class=\"card\" style=\"margin: 1em 0; padding: 0.5em; background: #fafafa\"");
        m_w.open("div", "class=\"card-body\"");
        m_w.openFlowing("h3");
        m_w.words(words(3), true);
        m_w.closeFlowing();
        paragraph();
        // The image tag goes on its own line and is never pushed, since it has no end tag.
        m_w.verbatim("<img src=\"images/figure-" + QByteArray::number(m_random.below(500)) + ".png\" alt=\"" + words(2)
                     + "\" width=\"320\" height=\"200\">");
        m_w.close();
        m_w.close();
    }

    void list()
    {
        const QByteArray tag = m_random.chance(50) ? "ul" : "ol";
        m_w.open(tag, "class=\"steps\"");
        // Three to eight items. 15 in 100 become a block item that holds its text and a nested
        // list of one item; the rest are single flowing lines.
        for (int i = 0, n = 3 + m_random.below(6); i < n; ++i) {
            const QByteArray step = "data-step=\"" + QByteArray::number(i + 1) + '"';
            if (m_random.chance(15)) {
                m_w.open("li", step);
                m_w.words(words(4 + m_random.below(14)));
                m_w.open("ul");
                m_w.openFlowing("li");
                m_w.words(words(3 + m_random.below(6)), true);
                m_w.closeFlowing();
                m_w.close();
                m_w.close();
            } else {
                m_w.openFlowing("li", step);
                m_w.words(words(4 + m_random.below(14)), true);
                m_w.closeFlowing();
            }
        }
        m_w.close();
    }

    void table()
    {
        m_w.open("table", "class=\"data\" summary=\"" + words(3) + "\"");
        m_w.open("thead");
        m_w.openFlowing("tr");
        // Header cells are glued to "<tr>" and to each other, so the row has no spaces between
        // tags, but it can still wrap between tokens.
        for (const char *heading : {"Name", "Größe", "Wert", "Notiz"}) {
            m_w.glued("<th scope=\"col\">");
            m_w.glued(heading);
            m_w.glued("</th>");
        }
        m_w.closeFlowing();
        m_w.close();
        m_w.open("tbody");
        // 2 to 7 rows, classed even and odd in turn starting with even. The third column holds a
        // number below 100000; the others hold one to three words.
        for (int row = 0, n = 2 + m_random.below(6); row < n; ++row) {
            m_w.openFlowing("tr", row % 2 ? "class=\"odd\"" : "class=\"even\"");
            for (int column = 0; column < 4; ++column) {
                m_w.token("<td>");
                m_w.glued(column == 2 ? QByteArray::number(m_random.below(100000)) : words(1 + m_random.below(3)));
                m_w.glued("</td>");
            }
            m_w.closeFlowing();
        }
        m_w.close();
        m_w.close();
    }

    // Attaches a click handler to this chapter's section that calls markSeen, which the head's
    // script defines, with the section's id.
    void inlineScript(const QByteArray &id)
    {
        m_w.open("script");
        m_w.verbatim("(function () {");
        m_w.verbatim("  var section = document.getElementById(\"" + id + "\");");
        m_w.verbatim("  if (section) { section.addEventListener(\"click\", function () { markSeen(\"" + id
                     + "\"); }); }");
        m_w.verbatim("})();");
        m_w.close();
    }

    Random m_random;
    Writer m_w;
    bool m_comments;
};

} // namespace

namespace HtmlGenerator {

// Lines are indented and wrapped, and comments are included.
QByteArray document(qint64 bytes)
{
    return Document(false, true).write(bytes);
}

QByteArray uncommented(qint64 bytes)
{
    return Document(false, false).write(bytes);
}

// With no indentation or breaks, each chapter adds fewer bytes, so reaching bytes takes more
// chapters than document() needs.
QByteArray singleLine(qint64 bytes)
{
    return Document(true, true).write(bytes);
}

} // namespace HtmlGenerator
