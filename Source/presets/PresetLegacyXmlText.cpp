/*
 * Writes an XML element tree as text in one fixed layout, and separately reduces a text to a
 * 64-bit number. Elements are written by recursion, start tag and attributes first, then children,
 * all into one memory stream that becomes a string at the end. The hash takes in spaces and line
 * ends too, so a change to the wrapping, indentation or escaping here must be expected to change
 * the hashes of the texts written.
 */
#include "presets/PresetLegacyXmlText.h"

namespace kelvo
{
namespace
{
constexpr int wrapLength = 60;
const char* const lineEnd = "\r\n";

// Decides what is written raw. Characters outside the list become entities even where XML would
// allow them as they are: '^' turns into &#94; and a tab into &#9;.
bool isPlainXmlCharacter (juce::juce_wchar c)
{
    if ((c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9'))
        return true;

    switch (c)
    {
    case ' ':
    case '.':
    case ',':
    case ';':
    case ':':
    case '-':
    case '(':
    case ')':
    case '_':
    case '+':
    case '=':
    case '?':
    case '!':
    case '$':
    case '#':
    case '@':
    case '[':
    case ']':
    case '/':
    case '|':
    case '*':
    case '%':
    case '~':
    case '{':
    case '}':
    case '\'':
    case '\\':
        return true;
    default:
        return false;
    }
}

// Attribute values turn line breaks into entities; text keeps them.
void appendEscaped (juce::MemoryOutputStream& out, const juce::String& text, bool escapeLineBreaks)
{
    for (auto p = text.getCharPointer (); !p.isEmpty ();)
    {
        const auto c = p.getAndAdvance ();

        if (isPlainXmlCharacter (c))
        {
            out.writeByte ((char)c);
            continue;
        }

        switch (c)
        {
        case '&':
            out << "&amp;";
            break;
        case '"':
            out << "&quot;";
            break;
        case '>':
            out << "&gt;";
            break;
        case '<':
            out << "&lt;";
            break;
        // An XML parser turns a raw line break inside an attribute value into a space, so there
        // "\n" has to be written as &#10; to survive reading.
        case '\n':
        case '\r':
            if (!escapeLineBreaks)
            {
                out.writeByte ((char)c);
                break;
            }
            out << "&#" << (int)c << ";";
            break;
        default:
            out << "&#" << (int)c << ";";
            break;
        }
    }
}

void appendSpaces (juce::MemoryOutputStream& out, int count)
{
    if (count > 0)
        out.writeRepeatedByte (' ', (size_t)count);
}

void appendElement (juce::MemoryOutputStream& out, const juce::XmlElement& element, int indentation)
{
    if (indentation >= 0)
        appendSpaces (out, indentation);

    if (element.isTextElement ())
    {
        appendEscaped (out, element.getText (), false);
        return;
    }

    const auto& tagName = element.getTagName ();
    out << "<" << tagName;

    {
        // Continuation lines align with the first attribute: for PARAMETERS at indentation 0 this
        // gives 11 spaces, and the space before each name puts it in column 12, as on the first
        // line.
        const int attributeIndent = indentation + tagName.length () + 1;
        int lineLength = 0;

        for (int i = 0; i < element.getNumAttributes (); ++i)
        {
            // Checked before an attribute is written, so a line may run past the limit: with
            // attributes of 35 bytes each, the second still fits at 35, and the third wraps at 70.
            if (lineLength > wrapLength && indentation >= 0)
            {
                out << lineEnd;
                appendSpaces (out, attributeIndent);
                lineLength = 0;
            }

            // The wrap counts bytes written, names in UTF-8.
            const auto start = out.getPosition ();
            out << " " << element.getAttributeName (i) << "=\"";
            appendEscaped (out, element.getAttributeValue (i), true);
            out << "\"";
            lineLength += (int)(out.getPosition () - start);
        }
    }

    if (element.getFirstChildElement () != nullptr)
    {
        out << ">";
        // Whitespace beside text would become part of the content, so no line break or indentation
        // is added directly after a text child.
        bool lastWasText = false;

        for (auto* child = element.getFirstChildElement (); child != nullptr; child = child->getNextElement ())
        {
            if (child->isTextElement ())
            {
                appendEscaped (out, child->getText (), false);
                lastWasText = true;
            }
            else
            {
                if (indentation >= 0 && !lastWasText)
                    out << lineEnd;

                // An element straight after text continues that line, so its own indentation
                // restarts at 0 instead of growing by two.
                appendElement (out, *child, lastWasText ? 0 : (indentation + (indentation >= 0 ? 2 : 0)));
                lastWasText = false;
            }
        }

        if (indentation >= 0 && !lastWasText)
        {
            out << lineEnd;
            appendSpaces (out, indentation);
        }

        out << "</" << tagName << ">";
    }
    else
    {
        out << "/>";
    }
}
} // namespace

juce::String legacyPresetXmlText (const juce::XmlElement& element)
{
    juce::MemoryOutputStream out (4096);
    out << "<?xml version=\"1.0\" encoding=\"UTF-8\"?>" << lineEnd << lineEnd;
    appendElement (out, element, 0);
    out << lineEnd;
    return out.toUTF8 ();
}

std::uint64_t legacyPresetTextHash (const juce::String& text)
{
    // Worked example: "ab" gives 97, then 97 * 101 + 98 = 9895; an empty text gives 0.
    std::uint64_t hash = 0;
    for (auto p = text.getCharPointer (); !p.isEmpty ();)
        hash = hash * 101u + (std::uint64_t)p.getAndAdvance ();
    return hash;
}
} // namespace kelvo
