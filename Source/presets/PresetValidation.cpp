#include "presets/PresetValidation.h"
#include "presets/StrictUtf8.h"

#include "presets/PresetNumber.h"

#include <cmath>
#include <cstdint>
#include <cstring>
#include <set>
#include <unordered_set>
#include <vector>

namespace kelvo
{
namespace
{
bool isFiniteAsFloat (double value)
{
    return std::isfinite (value) && std::isfinite ((float)value);
}

bool isParamElement (const juce::XmlElement& e)
{
    return e.getTagName ().equalsIgnoreCase ("PARAM");
}

bool parsesFiniteAsFloat (const juce::String& text)
{
    double value = 0.0;
    return parsePresetNumber (text, value) && isFiniteAsFloat (value);
}

// Moves past one character or entity reference at '&'. Only the five
// predefined entities exist without a document type, and a numeric reference
// must name a character. The framework's parser reads everything up to the
// next ';' anywhere in the text as an entity name, and skips one character
// after a malformed numeric one; either lands it inside a comment or a value
// this scan never treated as markup, where it can meet an instruction and
// loop forever. So anything else after '&' refuses the whole text.
// The characters a document may hold at all.
bool isXmlCharacter (juce::juce_wchar c)
{
    return c == 0x9 || c == 0xa || c == 0xd || (c >= 0x20 && c <= 0xd7ff) || (c >= 0xe000 && c <= 0xfffd) ||
           (c >= 0x10000 && c <= 0x10ffff);
}

bool skipReference (juce::String::CharPointerType& p)
{
    jassert (*p == '&');
    ++p;

    for (auto* name : {"amp;", "lt;", "gt;", "quot;", "apos;"})
    {
        const auto length = (int)std::strlen (name);
        if (p.compareUpTo (juce::CharPointer_ASCII (name), length) == 0)
        {
            p += length;
            return true;
        }
    }

    if (*p != '#')
        return false;
    ++p;

    const bool hex = *p == 'x';
    if (hex)
        ++p;

    // Six hex or seven decimal digits reach the last code point.
    const int maximumDigits = hex ? 6 : 7;
    juce::int64 code = 0;
    int digits = 0;
    for (; digits <= maximumDigits; ++digits)
    {
        const auto c = *p;
        const int digit =
            hex ? juce::CharacterFunctions::getHexDigitValue (c) : (c >= '0' && c <= '9' ? (int)(c - '0') : -1);
        if (digit < 0)
            break;
        code = code * (hex ? 16 : 10) + digit;
        ++p;
    }

    if (digits < 1 || digits > maximumDigits || *p != ';' || !isXmlCharacter ((juce::juce_wchar)code))
        return false;
    ++p;
    return true;
}

bool isXmlSpace (juce::juce_wchar c)
{
    return c == ' ' || c == '\t' || c == '\n' || c == '\r';
}

// The characters a name may start with and go on with.
bool isNameStartCharacter (juce::juce_wchar c)
{
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || c == '_' || c == ':' || (c >= 0xc0 && c <= 0xd6) ||
           (c >= 0xd8 && c <= 0xf6) || (c >= 0xf8 && c <= 0x2ff) || (c >= 0x370 && c <= 0x37d) ||
           (c >= 0x37f && c <= 0x1fff) || (c >= 0x200c && c <= 0x200d) || (c >= 0x2070 && c <= 0x218f) ||
           (c >= 0x2c00 && c <= 0x2fef) || (c >= 0x3001 && c <= 0xd7ff) || (c >= 0xf900 && c <= 0xfdcf) ||
           (c >= 0xfdf0 && c <= 0xfffd) || (c >= 0x10000 && c <= 0xeffff);
}

bool isNameCharacter (juce::juce_wchar c)
{
    return isNameStartCharacter (c) || c == '-' || c == '.' || (c >= '0' && c <= '9') || c == 0xb7 ||
           (c >= 0x300 && c <= 0x36f) || (c >= 0x203f && c <= 0x2040);
}

bool skipName (juce::String::CharPointerType& p)
{
    if (!isNameStartCharacter (*p))
        return false;
    ++p;
    while (isNameCharacter (*p))
        ++p;
    return true;
}

bool skipSpace (juce::String::CharPointerType& p)
{
    bool skipped = false;
    while (isXmlSpace (*p))
    {
        ++p;
        skipped = true;
    }
    return skipped;
}

using NameSpan = std::pair<const char*, size_t>;

// The rest of a tag after its '<' (and the '/' of an end tag), by the grammar
// of a well-formed document: a name, then for a start tag attributes, each
// after white space, as name = quoted value, no name twice; then optional
// white space and '>' (or "/>"). The framework's parser is lenient with all
// of it: it keeps a repeated attribute beside the first, reads an unquoted
// or run-together value as something else, and so turns damaged text into a
// different document instead of refusing it. Returns false on any deviation;
// on success p stands after the '>', tagName holds the element's name and
// selfClosing tells "/>".
bool skipTagBody (juce::String::CharPointerType& p, bool endTag, NameSpan& tagName, bool& selfClosing,
                  std::vector<NameSpan>& names)
{
    selfClosing = false;
    const auto* tagStart = p.getAddress ();
    if (!skipName (p))
        return false;
    tagName = {tagStart, (size_t)(p.getAddress () - tagStart)};
    if (endTag)
    {
        skipSpace (p);
        if (*p != '>')
            return false;
        ++p;
        return true;
    }

    names.clear ();
    for (;;)
    {
        const bool spaced = skipSpace (p);
        if (*p == '>')
        {
            ++p;
            return true;
        }
        if (*p == '/')
        {
            ++p;
            if (*p != '>')
                return false;
            ++p;
            selfClosing = true;
            return true;
        }
        if (!spaced)
            return false;

        const auto* nameStart = p.getAddress ();
        if (!skipName (p))
            return false;
        const NameSpan name{nameStart, (size_t)(p.getAddress () - nameStart)};
        for (const auto& seen : names)
            if (seen.second == name.second && std::memcmp (seen.first, name.first, name.second) == 0)
                return false;
        names.push_back (name);

        skipSpace (p);
        if (*p != '=')
            return false;
        ++p;
        skipSpace (p);
        const auto quote = *p;
        if (quote != '"' && quote != '\'')
            return false;
        ++p;
        while (*p != quote)
        {
            // XML never allows a raw '<' in an attribute value. Refusing it
            // means every '<' of an accepted text starts markup seen here,
            // so the parser is handed no instruction this scan missed.
            if (p.isEmpty () || *p == '<')
                return false;
            if (*p == '&')
            {
                if (!skipReference (p))
                    return false;
                continue;
            }
            ++p;
        }
        ++p;
    }
}

// Only the characters of the standard, anywhere: no control character but
// tab and line ends, no surrogate, no U+FFFE or U+FFFF. The text is UTF-8,
// so the code points to refuse are the bytes below 0x20 and the three-byte
// forms ED A0..BF (surrogates), EF BF BE and EF BF BF. Reads the bytes
// directly, as this pass sees every byte of a state.
bool holdsOnlyXmlCharacters (const juce::String& text)
{
    const auto* bytes = reinterpret_cast<const std::uint8_t*> (text.toRawUTF8 ());
    for (; *bytes != 0; ++bytes)
    {
        const auto b = *bytes;
        if (b < 0x20 && b != 0x9 && b != 0xa && b != 0xd)
            return false;
        if (b == 0xef && bytes[1] == 0xbf && (bytes[2] == 0xbe || bytes[2] == 0xbf))
            return false;
        if (b == 0xed && bytes[1] >= 0xa0 && bytes[1] <= 0xbf)
            return false;
    }
    return true;
}

// One linear pass over the raw text that refuses what the parser should never
// see: characters the standard does not allow, document type declarations,
// CDATA, malformed comments, instructions, references and tags, end tags that
// do not match, text or a second element beside the root, too deep markup
// and more elements than a preset can hold. It runs before the parser
// allocates.
//
// It also hands back the text without its processing instructions. They carry
// nothing a preset reads, and the framework's parser loops forever on one that
// is followed by text inside an element, so it never gets to see them.
//
// The parser must see the markup exactly where this scan saw it: every '<'
// outside a comment starts a tag, comment or instruction here, and no
// reference lets the parser jump past one.
bool passesMarkupPreScan (const juce::String& text, juce::String& withoutInstructions, int maximumDepth)
{
    int depth = 0;
    int elements = 0;
    int roots = 0;
    std::vector<NameSpan> attributeNames;
    std::vector<NameSpan> open;

    if (!holdsOnlyXmlCharacters (text))
        return false;

    auto p = text.getCharPointer ();
    auto segmentStart = p;
    juce::MemoryOutputStream kept ((size_t)text.getNumBytesAsUTF8 () + 1);

    while (!p.isEmpty ())
    {
        const auto markupStart = p;
        if (*p == '&')
        {
            if (depth == 0 || !skipReference (p))
                return false;
            continue;
        }

        const auto c = p.getAndAdvance ();
        if (c != '<')
        {
            // Outside the root only white space (a byte order mark was
            // dropped with the bytes).
            if (depth == 0 && !isXmlSpace (c))
                return false;
            continue;
        }

        if (*p == '!')
        {
            // Only comments are allowed; a DOCTYPE or CDATA section is refused.
            if (p.compareUpTo (juce::CharPointer_ASCII ("!--"), 3) != 0)
                return false;
            p += 3;
            // A comment never holds "--" and ends at the first "-->"; a
            // comment without its end, or one that runs on past a "--", is
            // refused rather than guessed at.
            const int end = p.indexOf (juce::CharPointer_ASCII ("--"));
            if (end < 0 || p[end + 2] != '>')
                return false;
            p += end + 3;
            continue;
        }

        if (*p == '?')
        {
            ++p;
            const int end = p.indexOf (juce::CharPointer_ASCII ("?>"));
            if (end < 0)
                return false;
            p += end + 2;
            kept.write (segmentStart.getAddress (), (size_t)(markupStart.getAddress () - segmentStart.getAddress ()));
            segmentStart = p;
            continue;
        }

        // A tag, by the rules of a well-formed document.
        const bool closing = *p == '/';
        if (closing)
            ++p;
        bool selfClosing = false;
        NameSpan tagName;
        if (!skipTagBody (p, closing, tagName, selfClosing, attributeNames))
            return false;

        if (closing)
        {
            // An end tag names the element it ends.
            if (--depth < 0 || open.empty () || open.back ().second != tagName.second ||
                std::memcmp (open.back ().first, tagName.first, tagName.second) != 0)
                return false;
            open.pop_back ();
            continue;
        }

        // One root: nothing but comments, instructions and white space
        // after it.
        if (depth == 0 && ++roots > 1)
            return false;
        if (++elements > maximumPresetElements)
            return false;
        if (++depth > maximumDepth)
            return false;
        if (selfClosing)
            --depth;
        else
            open.push_back (tagName);
    }

    if (depth != 0)
        return false;

    kept.write (segmentStart.getAddress (), (size_t)(p.getAddress () - segmentStart.getAddress ()));
    withoutInstructions = kept.toUTF8 ();
    return true;
}
} // namespace

namespace
{
// Size, zero bytes and strict UTF-8: the framework's text type may only ever
// see bytes that decode to exactly the characters they hold.
bool passesByteChecks (const char* data, size_t size, juce::int64 maximumBytes = maximumPresetFileBytes)
{
    if (data == nullptr || size < 1 || (juce::int64)size > maximumBytes)
        return false;
    if (std::memchr (data, 0, size) != nullptr)
        return false;
    return isStrictUtf8 (data, size);
}

// A UTF-8 byte order mark tells nothing a UTF-8 document does not, and the
// framework's parser refuses a text that starts with one; some text editors
// write it. It is dropped before every check, so that a file with it reads
// exactly as the same bytes without. Marks of UTF-16 or UTF-32 hold bytes
// that are no UTF-8 or zero bytes, and are refused by the byte checks.
void skipUtf8ByteOrderMark (const char*& data, size_t& size)
{
    if (data != nullptr && size >= 3 && (std::uint8_t)data[0] == 0xef && (std::uint8_t)data[1] == 0xbb &&
        (std::uint8_t)data[2] == 0xbf)
    {
        data += 3;
        size -= 3;
    }
}

// The pre-scan, then the parser, which must report no error.
std::unique_ptr<juce::XmlElement> parseScannedText (const juce::String& text, int maximumDepth)
{
    juce::String parseable;
    if (!passesMarkupPreScan (text, parseable, maximumDepth))
        return nullptr;

    juce::XmlDocument document (parseable);
    auto element = document.getDocumentElement ();
    if (element == nullptr || document.getLastParseError ().isNotEmpty ())
        return nullptr;
    return element;
}

// The state and the per-user files are elements and attributes only; text
// between elements is never written, and it is where the framework's parser
// meets its traps. Walks without recursion.
bool holdsText (const juce::XmlElement& root)
{
    std::vector<const juce::XmlElement*> pending{&root};
    while (!pending.empty ())
    {
        const auto* element = pending.back ();
        pending.pop_back ();
        for (auto* child = element->getFirstChildElement (); child != nullptr; child = child->getNextElement ())
        {
            if (child->isTextElement ())
                return true;
            pending.push_back (child);
        }
    }
    return false;
}

bool isXmlWhiteSpace (char c)
{
    return c == ' ' || c == '\t' || c == '\r' || c == '\n';
}
} // namespace

std::unique_ptr<juce::XmlElement> parseOutsideXml (const void* data, size_t numBytes, int maximumDepth,
                                                   juce::int64 maximumBytes)
{
    const auto* bytes = static_cast<const char*> (data);
    skipUtf8ByteOrderMark (bytes, numBytes);
    if (!passesByteChecks (bytes, numBytes, maximumBytes))
        return nullptr;
    auto element = parseScannedText (juce::String::fromUTF8 (bytes, (int)numBytes), maximumDepth);
    if (element == nullptr || holdsText (*element))
        return nullptr;
    return element;
}

bool endsWithCompleteEndTag (const void* data, size_t numBytes, const char* tag)
{
    const auto* bytes = static_cast<const char*> (data);
    if (bytes == nullptr || tag == nullptr)
        return false;
    size_t end = numBytes;
    while (end > 0 && isXmlWhiteSpace (bytes[end - 1]))
        --end;
    if (end < 2 || bytes[end - 1] != '>')
        return false;
    if (bytes[end - 2] == '/')
        return true; // an empty root; anything unfinished inside it fails to parse
    --end;
    while (end > 0 && isXmlWhiteSpace (bytes[end - 1]))
        --end;
    const auto tagLength = std::strlen (tag);
    if (tagLength == 0 || end < tagLength + 2)
        return false;
    const auto tagStart = end - tagLength;
    return std::memcmp (bytes + tagStart, tag, tagLength) == 0 && bytes[tagStart - 2] == '<' &&
           bytes[tagStart - 1] == '/';
}

namespace
{
std::function<void (const juce::File&)>& parseObserver ()
{
    static std::function<void (const juce::File&)> observer;
    return observer;
}
} // namespace

void setPresetFileParseObserver (std::function<void (const juce::File&)> observer)
{
    parseObserver () = std::move (observer);
}

std::unique_ptr<juce::XmlElement> loadPresetXmlFile (const juce::File& file)
{
    if (auto& observer = parseObserver ())
        observer (file);
    if (file.getSize () > maximumPresetFileBytes)
        return nullptr;

    auto stream = file.createInputStream ();
    if (stream == nullptr)
        return nullptr;

    return readPresetXmlFromStream (*stream);
}

namespace
{
std::unique_ptr<juce::XmlElement> parsePresetTextWithoutMark (const juce::String& text);
}

std::unique_ptr<juce::XmlElement> readPresetXmlFromStream (juce::InputStream& stream)
{
    // One byte beyond the limit tells a stream of the limit from a longer one.
    juce::MemoryBlock bytes;
    stream.readIntoMemoryBlock (bytes, (ssize_t)maximumPresetFileBytes + 1);
    if (bytes.getSize () < 1 || (juce::int64)bytes.getSize () > maximumPresetFileBytes)
        return nullptr;

    const auto* data = static_cast<const char*> (bytes.getData ());
    auto size = bytes.getSize ();
    skipUtf8ByteOrderMark (data, size);
    if (!passesByteChecks (data, size))
        return nullptr;

    return parsePresetTextWithoutMark (juce::String::fromUTF8 (data, (int)size));
}

namespace
{
std::unique_ptr<juce::XmlElement> parsePresetTextWithoutMark (const juce::String& text)
{
    if (text.isEmpty () || (juce::int64)text.getNumBytesAsUTF8 () > maximumPresetFileBytes)
        return nullptr;

    auto element = parseScannedText (text, maximumPresetDepth);
    if (element == nullptr || !isValidPresetXml (*element))
        return nullptr;

    return element;
}
} // namespace

std::unique_ptr<juce::XmlElement> parsePresetXmlText (const juce::String& text)
{
    return parsePresetTextWithoutMark (text[0] == 0xfeff ? text.substring (1) : text);
}

namespace
{
// XML forbids an attribute name twice on one element, but the framework's
// parser keeps both, and its lookups, writes and removals then only ever see
// the first: a second "factory" or "presetId" would outlive the checks made
// on the first and reach the library.
bool hasRepeatedAttributeName (const juce::XmlElement& element)
{
    const int count = element.getNumAttributes ();
    for (int i = 1; i < count; ++i)
        for (int j = 0; j < i; ++j)
            if (element.getAttributeName (i) == element.getAttributeName (j))
                return true;
    return false;
}
} // namespace

bool isValidPresetXml (const juce::XmlElement& preset)
{
    if (!preset.getTagName ().equalsIgnoreCase ("PARAMETERS") || hasRepeatedAttributeName (preset))
        return false;

    if (preset.hasAttribute ("schemaVersion"))
    {
        double schema = 0.0;
        if (!parsePresetNumber (preset.getStringAttribute ("schemaVersion"), schema) || schema != 1.0)
            return false;
    }

    // Hashed: a preset holds well over a thousand IDs that share long
    // prefixes, and an ordered set's comparisons made this check the
    // costliest part of listing a library.
    std::unordered_set<juce::String> seenIds;
    seenIds.reserve ((size_t)preset.getNumChildElements ());
    for (auto* child = preset.getFirstChildElement (); child != nullptr; child = child->getNextElement ())
    {
        // Text counts as a child too: a text node has no tag name.
        if (!isParamElement (*child) || child->getFirstChildElement () != nullptr || hasRepeatedAttributeName (*child))
            return false;

        const auto id = child->getStringAttribute ("id");
        if (id.isEmpty ())
            return false;
        if (!seenIds.insert (id).second)
            return false;

        if (!child->hasAttribute ("value") || !parsesFiniteAsFloat (child->getStringAttribute ("value")))
            return false;
    }

    for (auto* attribute : {"maximumCpuPercent", "maximumOutputDb"})
        if (preset.hasAttribute (attribute) && !parsesFiniteAsFloat (preset.getStringAttribute (attribute)))
            return false;

    return preset.getFirstChildElement () != nullptr;
}

juce::String checkPresetInstrumentIdentity (juce::XmlElement& preset, const PresetInstrumentIdentity& identity,
                                            bool trusted)
{
    if (!isValidPresetXml (preset))
        return "Invalid preset XML or unsupported file format.";

    if (preset.hasAttribute ("productId"))
    {
        if (preset.getStringAttribute ("productId") != identity.productId)
            return "This preset belongs to a different instrument.";
    }
    else if (preset.hasAttribute ("product"))
    {
        if (preset.getStringAttribute ("product") != identity.product)
            return "This preset belongs to a different instrument.";
    }
    else if (!trusted)
    {
        if (!identity.isCompatible || !identity.isCompatible (preset))
            return "This old preset has no instrument identifier. Export it from its original instrument first.";
    }

    double version = 1.0;
    const auto versionError = checkPresetSoundVersion (preset, identity.soundVersion, &version);
    if (versionError.isNotEmpty ())
        return versionError;

    if (version == 1.0 && identity.migrate)
        identity.migrate (preset);

    // Below the running sound version, so it fits an int.
    preset.setAttribute ("productId", identity.productId);
    preset.setAttribute ("product", identity.product);
    preset.setAttribute ("soundVersion", juce::String ((juce::int64)version));
    return {};
}

juce::String checkPresetSoundVersion (const juce::XmlElement& preset, int runningSoundVersion, double* version)
{
    double value = 1.0;
    if (preset.hasAttribute ("soundVersion"))
    {
        // NaN and infinities fail the comparisons or the whole-number test.
        if (!parsePresetNumber (preset.getStringAttribute ("soundVersion"), value) || !std::isfinite (value) ||
            !(value >= 1.0) || value != std::floor (value))
            return "Invalid preset sound version.";
    }

    if (value > (double)runningSoundVersion)
        return "This preset needs a newer version of the instrument. Nothing was imported.";

    if (version != nullptr)
        *version = value;
    return {};
}

bool isLegacyFmPreset (const juce::XmlElement& preset)
{
    bool hasOp1Ratio = false;
    bool hasOp2Ratio = false;
    for (auto* child = preset.getFirstChildElement (); child != nullptr; child = child->getNextElement ())
    {
        if (!isParamElement (*child))
            continue;
        const auto id = child->getStringAttribute ("id");
        hasOp1Ratio = hasOp1Ratio || id == "op1Ratio";
        hasOp2Ratio = hasOp2Ratio || id == "op2Ratio";
    }
    return hasOp1Ratio && hasOp2Ratio;
}

void migrateLegacyFmPreset (juce::XmlElement& preset)
{
    for (auto* child = preset.getFirstChildElement (); child != nullptr; child = child->getNextElement ())
        if (isParamElement (*child) && child->getStringAttribute ("id") == "operatorCount")
            return;

    auto* added = preset.createNewChildElement ("PARAM");
    added->setAttribute ("id", "operatorCount");
    added->setAttribute ("value", "1");
}
} // namespace kelvo
