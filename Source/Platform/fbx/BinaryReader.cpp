/*
 * Parses a binary FBX file held in memory into a Document tree of named elements, each with typed
 * values and child elements. BinaryParser walks the bytes once with a single read position. Parse
 * checks the magic and version, then ReadRecord reads each record's header, name and values
 * (through ReadValue), and its nested records recursively, until a null record closes the list.
 * Each read is bounded both by the end of the file, through Need, and by the end of the enclosing
 * property list or record; a mismatch throws FormatError with a message. Compressed arrays are
 * inflated with one zlib stream reused across the file, and large arrays may come from a
 * BufferPool.
 */
#include "Platform/fbx/BinaryReader.h"

#include "Platform/fbx/Adler32.h"
#include "Platform/fbx/BufferPool.h"
#include "Platform/fbx/FormatError.h"

#include <zlib.h>

#include <bit>
#include <cstring>
#include <limits>
#include <memory>

// Scalars and uncompressed arrays are copied with memcpy straight from the file into native types.
// This matches the file's little-endian order only on little-endian hosts.
static_assert(std::endian::native == std::endian::little, "the binary reader copies little-endian data as is");

namespace Plat::Fbx
{
    namespace
    {
        // Deflate cannot expand data by more than about 1032:1; a larger claim is a lie
        // that would otherwise make us allocate whatever the file asks for.
        constexpr uint64_t MaxInflateRatio = 1100;

        // Holds the file's bytes without owning them, so someBytes must outlive the parse. Each
        // parser reads one file once.
        class BinaryParser
        {
        public:
            BinaryParser(std::string_view someBytes, BufferPool* aPool)
                : myData(reinterpret_cast<const uint8_t*>(someBytes.data())), mySize(someBytes.size()), myPool(aPool)
            {
            }

            Document Parse()
            {
                if (!HasBinaryMagic({reinterpret_cast<const char*>(myData), mySize}))
                    throw FormatError("not a binary FBX file (wrong magic)");
                // Checked after the magic, so a wrong file is reported as such rather than as a
                // short one. BinaryHeaderSize covers the magic and the version read next.
                if (mySize < BinaryHeaderSize)
                    Truncated("the binary header takes " + std::to_string(BinaryHeaderSize) + " bytes");
                Document doc;
                doc.binary = true;
                myPos = BinaryMagic.size();
                doc.version = ReadU32();
                // Versions 7000 to 7999 are accepted. From 7500 on, record headers hold 8-byte
                // offsets instead of 4-byte ones.
                if (doc.version < 7000 || doc.version >= 8000)
                    throw FormatError("FBX version " + std::to_string(doc.version) + " is not supported (7.x only)");
                myWide = doc.version >= 7500;

                // The top level is a list like any record's children, ended by a null record;
                // bytes after that record are not read.
                doc.root.children.reserve(CountRecords(myPos, mySize) + 1);
                for (;;)
                {
                    // Each record is read straight into a new slot, which is dropped again when it
                    // turns out to be the null record.
                    Element& element = doc.root.children.emplace_back();
                    if (!ReadRecord(element, 1))
                    {
                        doc.root.children.pop_back();
                        break;
                    }
                }
                return doc;
            }

        private:
            [[noreturn]] void Fail(const std::string& aWhat) const
            {
                throw FormatError(aWhat + " (at byte " + std::to_string(myPos) + ")");
            }

            // The file stops before what it announces: it was cut short, as a copy or a
            // download that did not finish leaves it (or an offset is wrong: the two look alike).
            [[noreturn]] void Truncated(const std::string& aDetail) const
            {
                throw FormatError("the file is truncated at byte " + std::to_string(mySize) + " (" + aDetail + ")");
            }

            // Every other bound lies inside a record, so only the end of the file is short here.
            void Need(uint64_t aCount) const
            {
                // myPos never passes mySize, so the subtraction cannot wrap. Comparing against the
                // remainder also avoids overflowing myPos + aCount for a huge count.
                if (aCount > mySize - myPos)
                    Truncated("unexpected end of file at byte " + std::to_string(myPos));
            }

            template <class T>
            T ReadPod()
            {
                Need(sizeof(T));
                T value;
                std::memcpy(&value, myData + myPos, sizeof(T));
                myPos += sizeof(T);
                return value;
            }

            uint32_t ReadU32() { return ReadPod<uint32_t>(); }
            // Record header fields are 4 bytes wide before version 7500 and 8 bytes from it on, as
            // chosen by myWide.
            uint64_t ReadOffset() { return myWide ? ReadPod<uint64_t>() : ReadPod<uint32_t>(); }

            // How many records follow one another from aPos before anEnd, by their end offsets
            // alone (a list's room is reserved once); stops early where the offsets look wrong,
            // which the reading itself then reports.
            size_t CountRecords(size_t aPos, uint64_t anEnd) const
            {
                // A record header is three offsets and a name-length byte: 3 × 8 + 1 = 25 bytes
                // when wide, 3 × 4 + 1 = 13 when narrow.
                const size_t header = myWide ? 25 : 13;
                size_t count = 0;
                while (aPos < anEnd && header <= mySize - aPos)
                {
                    uint64_t end = 0;
                    if (myWide)
                        std::memcpy(&end, myData + aPos, 8);
                    else
                    {
                        uint32_t end32;
                        std::memcpy(&end32, myData + aPos, 4);
                        end = end32;
                    }
                    // An end offset that does not move forward, or that leaves the enclosing
                    // range, stops the count. This way a bad offset cannot loop here or reserve
                    // past the range.
                    if (end <= aPos || end > anEnd)
                        break;
                    ++count;
                    aPos = static_cast<size_t>(end);
                }
                return count;
            }

            // Reads one record into anElement; false for the null record that closes a list.
            bool ReadRecord(Element& anElement, int aDepth)
            {
                // The depth bound keeps nested records from exhausting the stack through the
                // recursion below.
                if (aDepth > MaxRecordDepth)
                    Fail("records nested deeper than " + std::to_string(MaxRecordDepth));
                const size_t start = myPos;
                const uint64_t endOffset = ReadOffset();
                const uint64_t propertyCount = ReadOffset();
                const uint64_t propertyBytes = ReadOffset();
                const uint8_t nameLength = ReadPod<uint8_t>();
                // A header of all zeros is the null record that ends a list.
                if (endOffset == 0 && propertyCount == 0 && propertyBytes == 0 && nameLength == 0)
                    return false;
                if (endOffset > mySize)
                    Truncated("the record at byte " + std::to_string(start) + " ends at byte " + std::to_string(endOffset) +
                              ", past the end of the file");
                // Offsets are absolute file positions, and a record must at least hold its own
                // name.
                if (endOffset < myPos + nameLength)
                    Fail("record ends before its own header");
                Need(nameLength);
                anElement.name.assign(reinterpret_cast<const char*>(myData + myPos), nameLength);
                myPos += nameLength;

                // The values must fit between the name and the record's end. For example, a record
                // ending at byte 200 whose name ends at byte 150 allows at most 50 property bytes.
                if (propertyBytes > endOffset - myPos)
                    Fail("property list of '" + anElement.name + "' runs past its record");
                const size_t propertiesEnd = myPos + propertyBytes;
                // Each value takes at least two bytes, which bounds the reservation.
                anElement.values.reserve(static_cast<size_t>(std::min<uint64_t>(propertyCount, propertyBytes / 2)));
                for (uint64_t i = 0; i < propertyCount; ++i)
                {
                    // A count larger than the bytes allow is caught here before each value, rather
                    // than by reading the next record's bytes as values.
                    if (myPos >= propertiesEnd)
                        Fail("property list of '" + anElement.name + "' is shorter than its count");
                    anElement.values.push_back(ReadValue(propertiesEnd));
                }
                // The values must fill their announced length exactly, no more and no less.
                if (myPos != propertiesEnd)
                    Fail("property list of '" + anElement.name + "' does not match its length");

                // One more for the null record that closes a list, read into a slot first.
                if (myPos < endOffset)
                    anElement.children.reserve(CountRecords(myPos, endOffset) + 1);
                // Children follow the values up to endOffset; a nested null record ends them
                // early.
                while (myPos < endOffset)
                {
                    Element& child = anElement.children.emplace_back();
                    if (!ReadRecord(child, aDepth + 1))
                    {
                        anElement.children.pop_back();
                        break;
                    }
                }
                // A record's children must end exactly at its end offset, whether or not a null
                // record closed them.
                if (myPos != endOffset)
                    Fail("nested records of '" + anElement.name + "' do not end at the record's end");
                return true;
            }

            Value ReadValue(size_t aLimit)
            {
                // Each value starts with a one-byte type code. Scalars are read as the C++ type
                // named in each case, and 'C' becomes a bool from a nonzero byte.
                const char type = static_cast<char>(ReadPod<uint8_t>());
                switch (type)
                {
                case 'Y': return CheckedScalar<int16_t>(aLimit);
                case 'C': return CheckedScalar<uint8_t>(aLimit) != 0;
                case 'I': return CheckedScalar<int32_t>(aLimit);
                case 'F': return CheckedScalar<float>(aLimit);
                case 'D': return CheckedScalar<double>(aLimit);
                case 'L': return CheckedScalar<int64_t>(aLimit);
                case 'S': return ReadObjectName(aLimit);
                case 'R': return RawBytes{ReadBytes(aLimit)};
                case 'f': return ReadArray<float>(aLimit);
                case 'd': return ReadArray<double>(aLimit);
                case 'l': return ReadArray<int64_t>(aLimit);
                case 'i': return ReadArray<int32_t>(aLimit);
                // Boolean and byte arrays are both one byte per value.
                case 'b':
                case 'c': return ReadArray<uint8_t>(aLimit);
                default: Fail(std::string("unknown property type code ") + std::to_string(static_cast<int>(type)));
                }
            }

            template <class T>
            T CheckedScalar(size_t aLimit)
            {
                // aLimit is the end of the property list and myPos stays before it, so this bounds
                // the value by the list and not only by the file.
                if (sizeof(T) > aLimit - myPos)
                    Fail("value runs past its property list");
                return ReadPod<T>();
            }

            std::string ReadBytes(size_t aLimit)
            {
                // A four-byte length prefix, followed by that many raw bytes.
                const uint32_t length = CheckedScalar<uint32_t>(aLimit);
                if (length > aLimit - myPos)
                    Fail("string runs past its property list");
                std::string text(reinterpret_cast<const char*>(myData + myPos), length);
                myPos += length;
                return text;
            }

            // Binary files write object names as "Name\0\1Class"; keep the ASCII form.
            std::string ReadObjectName(size_t aLimit)
            {
                const uint32_t length = CheckedScalar<uint32_t>(aLimit);
                if (length > aLimit - myPos)
                    Fail("string runs past its property list");
                const std::string_view text(reinterpret_cast<const char*>(myData + myPos), length);
                myPos += length;
                // For example, "Cube\0\1Model" becomes "Model::Cube". A name without the separator
                // is kept as it is.
                const size_t separator = text.find(std::string_view("\0\1", 2));
                if (separator == std::string_view::npos)
                    return std::string(text);
                const std::string_view name = text.substr(0, separator), type = text.substr(separator + 2);
                std::string out;
                out.reserve(type.size() + 2 + name.size());
                out.append(type).append("::").append(name);
                return out;
            }

            template <class T>
            std::vector<T> ReadArray(size_t aLimit)
            {
                // An array has a three-field header: the value count, the encoding (0 for raw, 1
                // for zlib) and the number of bytes stored in the file.
                const uint32_t count = CheckedScalar<uint32_t>(aLimit);
                const uint32_t encoding = CheckedScalar<uint32_t>(aLimit);
                const uint32_t storedBytes = CheckedScalar<uint32_t>(aLimit);
                if (storedBytes > aLimit - myPos)
                    Fail("array data runs past its property list");
                // Widened to 64 bits, so a count near 2^32 times an 8-byte type cannot wrap.
                const uint64_t expectedBytes = uint64_t(count) * sizeof(T);
                std::vector<T> values;
                if (encoding == 0)
                {
                    // Raw data must be exactly count × sizeof(T) bytes, e.g. 10 doubles in 80
                    // bytes.
                    if (storedBytes != expectedBytes)
                        Fail("array of " + std::to_string(count) + " values holds " + std::to_string(storedBytes) + " bytes");
                    Allocate(values, count);
                    if (count != 0)
                        std::memcpy(values.data(), myData + myPos, storedBytes);
                }
                else if (encoding == 1)
                {
                    // For example, 100 stored bytes allow at most 100 × 1100 + 64 = 110064 bytes,
                    // so 30000 floats (120000 bytes) are refused before any allocation.
                    if (expectedBytes > uint64_t(storedBytes) * MaxInflateRatio + 64)
                        Fail("compressed array claims more data than it can hold");
                    Allocate(values, count);
                    Inflate(myData + myPos, storedBytes, values.data(), expectedBytes);
                }
                else
                {
                    Fail("unknown array encoding " + std::to_string(encoding));
                }
                // The position advances by storedBytes, not by the decoded size, because the file
                // holds the compressed form.
                myPos += storedBytes;
                return values;
            }

            template <class T>
            void Allocate(std::vector<T>& someValues, uint32_t aCount)
            {
                // Every value is written next, from the file or by zlib.
                if (myPool != nullptr && aCount * sizeof(T) >= BufferPool::MinBytes)
                    someValues = myPool->TakeToOverwrite<T>(aCount);
                else
                    someValues.resize(aCount);
            }

            void Inflate(const uint8_t* aSource, uint32_t aSourceSize, void* aTarget, uint64_t aTargetSize)
            {
                // zlib's output count is a uInt, so a larger target cannot be described to it.
                if (aTargetSize > std::numeric_limits<uInt>::max())
                    Fail("compressed array is too large");
                // One stream for the whole file, reset per array: files hold hundreds of small
                // compressed arrays, and setting a stream up costs more than inflating them.
                if (!myStream)
                {
                    myStream = std::make_unique<ZStream>();
                    if (inflateInit(&myStream->stream) != Z_OK)
                    {
                        myStream.reset();
                        Fail("zlib could not start");
                    }
                }
                else if (inflateReset(&myStream->stream) != Z_OK)
                    Fail("zlib could not restart");
                z_stream& stream = myStream->stream;
                // zlib's own checksum is the slow part of small arrays; the stream's check value
                // is compared below with a faster one.
                inflateValidate(&stream, 0);
                // zlib takes a non-const input pointer but only reads through it.
                stream.next_in = const_cast<Bytef*>(aSource);
                stream.avail_in = aSourceSize;
                // zlib refuses a null output even for an array of no values.
                Bytef none = 0;
                stream.next_out = aTarget != nullptr ? static_cast<Bytef*>(aTarget) : &none;
                stream.avail_out = static_cast<uInt>(aTargetSize);
                int result = inflate(&stream, Z_FINISH);
                // The bytes written so far, worked out from how much output room zlib left unused.
                const uint64_t produced = aTargetSize - stream.avail_out;
                const bool usedAll = stream.avail_in == 0;
                // At the end of the stream its last four bytes were the check value, which
                // zlib would have found wrong as corrupt data.
                if (result == Z_STREAM_END)
                {
                    // The zlib format ends with the Adler-32 of the uncompressed data in
                    // big-endian order, and at the stream end next_in points just past it.
                    const uint8_t* check = stream.next_in - 4;
                    const uint32_t expected = (uint32_t(check[0]) << 24) | (uint32_t(check[1]) << 16) |
                                              (uint32_t(check[2]) << 8) | uint32_t(check[3]);
                    if (Adler32(1, static_cast<const uint8_t*>(aTarget), produced) != expected)
                        result = Z_DATA_ERROR;
                }
                // Z_BUF_ERROR with the output full means the stream wanted to write more than
                // count values. Any other result means the data is corrupt or short.
                if (result != Z_STREAM_END)
                    Fail(aTargetSize == produced && result == Z_BUF_ERROR
                             ? "compressed array holds more data than its count"
                             : "compressed array is corrupt or shorter than its count");
                // Z_STREAM_END with room left over means the array held fewer values than
                // announced.
                if (produced != aTargetSize)
                    Fail("compressed array holds fewer values than its count");
                // The compressed block must use all its stored bytes; leftover input means
                // storedBytes disagrees with the stream.
                if (!usedAll)
                    Fail("compressed array is followed by stray bytes");
            }

            // Ends zlib's stream when the parser is destroyed, whether parsing finished or threw.
            struct ZStream
            {
                z_stream stream{};
                ~ZStream() { inflateEnd(&stream); }
            };

            const uint8_t* myData;
            size_t mySize;
            // The absolute position in myData. Every read advances it, and none moves it past
            // mySize.
            size_t myPos = 0;
            bool myWide = false;
            BufferPool* myPool;
            std::unique_ptr<ZStream> myStream;
        };
    }

    bool HasBinaryMagic(std::string_view someBytes)
    {
        return someBytes.size() >= BinaryMagic.size() && someBytes.substr(0, BinaryMagic.size()) == BinaryMagic;
    }

    Document ReadBinaryDocument(std::string_view someBytes, BufferPool* aPool)
    {
        // Each call uses a fresh parser, so the zlib stream and the position never carry over
        // between files.
        return BinaryParser(someBytes, aPool).Parse();
    }
}
