/*
 * Callers fill a RawZip with entries and overrides, then call build, which writes the archive in
 * one forward pass: a local header, name and data for each entry, then the central directory, then
 * the end record. Offsets, checksums and compressed data collected in the first loop feed the
 * directory in the second. Nothing is checked for consistency, so every false value a caller sets
 * reaches the output.
 */
#pragma once

// Builds ZIP archives byte by byte, so that tests can make the broken and
// hostile archives no ordinary ZIP writer would: forged names, symbolic-link
// entries, lying sizes, comments and end records that do not add up.

#include <juce_core/juce_core.h>
#include <zlib.h>

#include <cstdint>
#include <string>
#include <vector>

namespace kelvo::testing
{
struct RawZipEntry
{
    // Written byte for byte, with no check of separators or "..". Its length goes into a 16-bit
    // field, so it agrees with the bytes only up to 65,535.
    std::string name;
    juce::MemoryBlock data;
    bool deflate = true;
    // The uncompressed size the directory states; -1: the true size.
    juce::int64 declaredSize = -1;
    // Upper 16 bits: the Unix mode (0xA1FF0000 marks a symbolic link).
    std::uint32_t externalAttributes = 0;
};

struct RawZip
{
    std::vector<RawZipEntry> entries;
    juce::MemoryBlock comment;
    // Overrides of the end record; -1: the true value.
    int commentLengthField = -1;
    // Separate from the count below, so the two can disagree: with two entries and 5 here, the end
    // record claims 5 in total but 2 on this disk. A 0 is an override too, since only negatives
    // mean the true count.
    int totalEntriesField = -1;
    int diskEntriesField = -1;
    // The disk numbers have no "true value" marker; 0 is what an archive in a single file states.
    int diskNumber = 0;
    int directoryDisk = 0;
    juce::MemoryBlock trailing; // bytes after the comment

    // Covers the honest entry only. For a false size or special attributes, change entries.back ()
    // afterwards or push an entry of your own.
    void add (std::string name, const juce::String& text, bool deflate = true)
    {
        RawZipEntry entry;
        entry.name = std::move (name);
        entry.data = juce::MemoryBlock (text.toRawUTF8 (), text.getNumBytesAsUTF8 ());
        entry.deflate = deflate;
        entries.push_back (std::move (entry));
    }

    juce::MemoryBlock build () const
    {
        juce::MemoryOutputStream out;
        std::vector<std::uint32_t> offsets, crcs;
        std::vector<juce::MemoryBlock> stored;

        for (const auto& entry : entries)
        {
            juce::MemoryBlock compressed;
            if (entry.deflate)
            {
                // The block may be larger than its content until the stream is flushed or
                // destroyed, so both streams end with this scope, before the size is read. The
                // deflater goes first, while its sink still exists.
                juce::MemoryOutputStream sink (compressed, false);
                // ZIP stores bare deflate data, so the zlib header and trailer have to be left
                // out.
                juce::GZIPCompressorOutputStream deflater (sink, 1, juce::GZIPCompressorOutputStream::windowBitsRaw);
                deflater.write (entry.data.getData (), entry.data.getSize ());
                // Finishes the deflate data; nothing can be written to the deflater after it.
                deflater.flush ();
            }
            else
                compressed = entry.data;

            // Taken over the uncompressed data, as ZIP wants, and correct even when the declared
            // size is not.
            const auto crc = (std::uint32_t)::crc32 (0, static_cast<const Bytef*> (entry.data.getData ()),
                                                     (uInt)entry.data.getSize ());
            // Must be read before the header is written, because the directory points at the
            // header's first byte.
            offsets.push_back ((std::uint32_t)out.getPosition ());
            crcs.push_back (crc);

            // writeInt and writeShort put the low byte first, the order ZIP uses, so the fields
            // come out right on any host.
            out.writeInt (0x04034b50);
            out.writeShort (20);
            out.writeShort (0);
            out.writeShort (entry.deflate ? 8 : 0);
            out.writeShort (0);
            out.writeShort (0x21);
            out.writeInt ((int)crc);
            out.writeInt ((int)compressed.getSize ());
            // The directory states this same figure, so a false size is at least the same in both
            // places.
            out.writeInt ((int)declared (entry));
            out.writeShort ((short)entry.name.size ());
            out.writeShort (0);
            out.write (entry.name.data (), entry.name.size ());
            out.write (compressed.getData (), compressed.getSize ());
            stored.push_back (compressed);
        }

        const auto directoryStart = out.getPosition ();
        for (size_t i = 0; i < entries.size (); ++i)
        {
            const auto& entry = entries[i];
            out.writeInt (0x02014b50);
            out.writeShort (0x031e); // made on Unix, version 3.0
            out.writeShort (20);
            out.writeShort (0);
            out.writeShort (entry.deflate ? 8 : 0);
            out.writeShort (0);
            out.writeShort (0x21);
            out.writeInt ((int)crcs[i]);
            out.writeInt ((int)stored[i].getSize ());
            out.writeInt ((int)declared (entry));
            out.writeShort ((short)entry.name.size ());
            out.writeShort (0);
            out.writeShort (0);
            out.writeShort (0);
            out.writeShort (0);
            out.writeInt ((int)entry.externalAttributes);
            out.writeInt ((int)offsets[i]);
            out.write (entry.name.data (), entry.name.size ());
        }
        // Measured before the end record is added, which does not belong to the directory.
        const auto directorySize = out.getPosition () - directoryStart;

        const int count = (int)entries.size ();
        out.writeInt (0x06054b50);
        out.writeShort ((short)diskNumber);
        out.writeShort ((short)directoryDisk);
        out.writeShort ((short)(diskEntriesField >= 0 ? diskEntriesField : count));
        out.writeShort ((short)(totalEntriesField >= 0 ? totalEntriesField : count));
        out.writeInt ((int)directorySize);
        out.writeInt ((int)directoryStart);
        // The comment itself is written in full regardless: 4 bytes of comment with an override of
        // 100 promise 96 bytes that are not there.
        out.writeShort ((short)(commentLengthField >= 0 ? commentLengthField : (int)comment.getSize ()));
        out.write (comment.getData (), comment.getSize ());
        out.write (trailing.getData (), trailing.getSize ());
        return out.getMemoryBlock ();
    }

private:
    static juce::int64 declared (const RawZipEntry& entry)
    {
        // Only a negative value selects the real size, so an entry with data can be declared as 0
        // bytes.
        return entry.declaredSize >= 0 ? entry.declaredSize : (juce::int64)entry.data.getSize ();
    }
};
} // namespace kelvo::testing
