/*
 * Loads DDS textures into ImageData. ParseDdsHeader checks the magic and the legacy header, reads
 * the optional DX10 extension and maps the pixel format to a DxgiFormat. It then lays out every
 * array slice's mip chain as subresource offsets into one payload, whose total must fit in the
 * file. ParseDds runs it over a buffer already in memory and copies the payload out. ReadDdsFile
 * reads only the leading header bytes from disk, parses them against the file's real size, then
 * seeks and reads the payload straight into the image; OpenSized and ReadExactly give the file
 * readers a size cap and all-or-nothing reads.
 */
#include "Platform/image/DdsReader.h"

#include "Platform/runtime/ContentFile.h"

#include <algorithm>
#include <array>
#include <cstdio>
#include <cstring>
#include <sys/stat.h>

namespace Plat::Image
{
    namespace
    {
        // Packs four characters with the first in the low byte, the order in which ReadU32 yields
        // four file bytes on a little-endian host.
        constexpr uint32_t MakeFourCC(char a, char b, char c, char d)
        {
            return uint32_t(uint8_t(a)) | (uint32_t(uint8_t(b)) << 8) | (uint32_t(uint8_t(c)) << 16) | (uint32_t(uint8_t(d)) << 24);
        }

        constexpr uint32_t theMagic = MakeFourCC('D', 'D', 'S', ' ');
        // The size of the header that follows the 4-byte magic, so legacy pixels start at byte
        // 128, and at byte 148 after the 20-byte DX10 extension.
        constexpr size_t theHeaderSize = 124;
        constexpr size_t theDx10HeaderSize = 20;

        // Pixel-format flags of the legacy header.
        constexpr uint32_t PfAlphaPixels = 0x1;
        constexpr uint32_t PfAlpha = 0x2;
        constexpr uint32_t PfFourCC = 0x4;
        constexpr uint32_t PfRgb = 0x40;
        constexpr uint32_t PfLuminance = 0x20000;
        constexpr uint32_t PfBumpDuDv = 0x80000;

        constexpr uint32_t HeaderDepth = 0x800000;
        constexpr uint32_t Caps2Cubemap = 0x200;
        constexpr uint32_t Caps2AllFaces = 0xFC00;
        constexpr uint32_t Caps2Volume = 0x200000;

        // Values of the DX10 header's dimension field; only the 2D one is accepted.
        constexpr uint32_t Dimension1D = 2;
        constexpr uint32_t Dimension2D = 3;
        constexpr uint32_t Dimension3D = 4;
        constexpr uint32_t MiscTextureCube = 0x4;

        // memcpy reads a field at any alignment, in the host's byte order.
        uint32_t ReadU32(const uint8_t* p)
        {
            uint32_t v;
            std::memcpy(&v, p, 4);
            return v;
        }

        // Stores aReason when the caller asked for an error and returns false, so checks can
        // return it directly.
        bool Fail(std::string* anError, const char* aReason)
        {
            if (anError)
                *anError = aReason;
            return false;
        }

        struct PixelFormat
        {
            // The seven pixel-format words in file order, read from header offsets 76 to 100.
            uint32_t flags, fourCC, bits, r, g, b, a;
        };

        bool Masks(const PixelFormat& pf, uint32_t r, uint32_t g, uint32_t b, uint32_t a)
        {
            // Every mask must match exactly, including zero masks for absent channels.
            return pf.r == r && pf.g == g && pf.b == b && pf.a == a;
        }

        // Of the RGB, luminance, alpha, bump and FourCC flags, the first one set decides, in that
        // order; an unmatched layout gives Unknown, which ParseDdsHeader rejects. For example,
        // 32-bit RGB with masks 0x00ff0000, 0x0000ff00, 0x000000ff and 0xff000000 gives
        // B8G8R8A8_Unorm, and the same masks without alpha give B8G8R8X8_Unorm.
        DxgiFormat FormatFromLegacy(const PixelFormat& pf)
        {
            if (pf.flags & PfRgb)
            {
                switch (pf.bits)
                {
                case 32:
                    if (Masks(pf, 0x000000ff, 0x0000ff00, 0x00ff0000, 0xff000000)) return DxgiFormat::R8G8B8A8_Unorm;
                    if (Masks(pf, 0x00ff0000, 0x0000ff00, 0x000000ff, 0xff000000)) return DxgiFormat::B8G8R8A8_Unorm;
                    if (Masks(pf, 0x00ff0000, 0x0000ff00, 0x000000ff, 0)) return DxgiFormat::B8G8R8X8_Unorm;
                    if (Masks(pf, 0x3ff00000, 0x000ffc00, 0x000003ff, 0xc0000000)) return DxgiFormat::R10G10B10A2_Unorm;
                    if (Masks(pf, 0x0000ffff, 0xffff0000, 0, 0)) return DxgiFormat::R16G16_Unorm;
                    if (Masks(pf, 0xffffffff, 0, 0, 0)) return DxgiFormat::R32_Float;
                    break;
                case 16:
                    if (Masks(pf, 0xf800, 0x07e0, 0x001f, 0)) return DxgiFormat::B5G6R5_Unorm;
                    if (Masks(pf, 0x7c00, 0x03e0, 0x001f, 0x8000)) return DxgiFormat::B5G5R5A1_Unorm;
                    if (Masks(pf, 0x0f00, 0x00f0, 0x000f, 0xf000)) return DxgiFormat::B4G4R4A4_Unorm;
                    break;
                default: break;
                }
                return DxgiFormat::Unknown;
            }
            if (pf.flags & PfLuminance)
            {
                if (pf.bits == 8 && pf.r == 0xff) return DxgiFormat::R8_Unorm;
                if (pf.bits == 16 && pf.r == 0xffff) return DxgiFormat::R16_Unorm;
                // Luminance plus a high-byte alpha mask is read as two channels.
                if (pf.bits == 16 && pf.r == 0x00ff && pf.a == 0xff00) return DxgiFormat::R8G8_Unorm;
                return DxgiFormat::Unknown;
            }
            if (pf.flags & PfAlpha)
                return pf.bits == 8 ? DxgiFormat::A8_Unorm : DxgiFormat::Unknown;
            if (pf.flags & PfBumpDuDv)
            {
                if (pf.bits == 16 && Masks(pf, 0x00ff, 0xff00, 0, 0)) return DxgiFormat::R8G8_Snorm;
                if (pf.bits == 32 && Masks(pf, 0x000000ff, 0x0000ff00, 0x00ff0000, 0xff000000)) return DxgiFormat::R8G8B8A8_Snorm;
                if (pf.bits == 32 && Masks(pf, 0x0000ffff, 0xffff0000, 0, 0)) return DxgiFormat::R16G16_Snorm;
                return DxgiFormat::Unknown;
            }
            if (pf.flags & PfFourCC)
            {
                switch (pf.fourCC)
                {
                case MakeFourCC('D', 'X', 'T', '1'): return DxgiFormat::BC1_Unorm;
                // DXT2 shares DXT3's format and DXT4 shares DXT5's.
                case MakeFourCC('D', 'X', 'T', '2'):
                case MakeFourCC('D', 'X', 'T', '3'): return DxgiFormat::BC2_Unorm;
                case MakeFourCC('D', 'X', 'T', '4'):
                case MakeFourCC('D', 'X', 'T', '5'): return DxgiFormat::BC3_Unorm;
                case MakeFourCC('A', 'T', 'I', '1'):
                case MakeFourCC('B', 'C', '4', 'U'): return DxgiFormat::BC4_Unorm;
                case MakeFourCC('B', 'C', '4', 'S'): return DxgiFormat::BC4_Snorm;
                case MakeFourCC('A', 'T', 'I', '2'):
                case MakeFourCC('B', 'C', '5', 'U'): return DxgiFormat::BC5_Unorm;
                case MakeFourCC('B', 'C', '5', 'S'): return DxgiFormat::BC5_Snorm;
                // Older writers store a D3D9 format number in the FourCC field.
                case 36: return DxgiFormat::R16G16B16A16_Unorm;
                case 110: return DxgiFormat::R16G16B16A16_Snorm;
                case 111: return DxgiFormat::R16_Float;
                case 112: return DxgiFormat::R16G16_Float;
                case 113: return DxgiFormat::R16G16B16A16_Float;
                case 114: return DxgiFormat::R32_Float;
                case 115: return DxgiFormat::R32G32_Float;
                case 116: return DxgiFormat::R32G32B32A32_Float;
                default: break;
                }
            }
            return DxgiFormat::Unknown;
        }

        // Counts levels while halving the larger side down to 1: 300 x 200 goes 300, 150, 75, 37,
        // 18, 9, 4, 2, 1, giving 9.
        uint32_t FullMipCount(uint32_t aWidth, uint32_t aHeight)
        {
            uint32_t count = 1;
            uint32_t size = aWidth > aHeight ? aWidth : aHeight;
            while (size > 1)
            {
                size >>= 1;
                ++count;
            }
            return count;
        }
    }

    DxgiFormat ApplySrgbFlags(DxgiFormat aFormat, uint32_t someFlags)
    {
        // ForceSrgb wins when both flags are set.
        if (someFlags & LoadForceSrgb)
            return MakeSrgb(aFormat);
        if (someFlags & LoadIgnoreSrgb)
            return MakeLinear(aFormat);
        return aFormat;
    }

    // Checks the headers at the start of a file of aFileSize bytes and describes its image
    // in anImage (all but the pixels); aPayloadOffset and aPayloadSize say where they lie.
    static bool ParseDdsHeader(std::span<const uint8_t> someBytes, uint64_t aFileSize, uint32_t someLoadFlags, ImageData& anImage,
                               size_t& aPayloadOffset, size_t& aPayloadSize, std::string* anError)
    {
        // aFileSize and someBytes are checked separately because ReadDdsFile passes only the
        // leading header bytes together with the whole file's size.
        if (aFileSize < 4 + theHeaderSize || someBytes.size() < 4 + theHeaderSize)
            return Fail(anError, "file shorter than a DDS header");
        const uint8_t* data = someBytes.data();
        if (ReadU32(data) != theMagic)
            return Fail(anError, "no DDS signature");
        const uint8_t* h = data + 4;
        // The header's own size field must be 124 and the word at offset 72 must be 32.
        if (ReadU32(h) != theHeaderSize || ReadU32(h + 72) != 32)
            return Fail(anError, "bad DDS header size");

        const uint32_t headerFlags = ReadU32(h + 4);
        const uint32_t height = ReadU32(h + 8);
        const uint32_t width = ReadU32(h + 12);
        const uint32_t depth = ReadU32(h + 20);
        uint32_t mipCount = ReadU32(h + 24);
        const PixelFormat pf{ReadU32(h + 76), ReadU32(h + 80), ReadU32(h + 84), ReadU32(h + 88),
                             ReadU32(h + 92), ReadU32(h + 96), ReadU32(h + 100)};
        const uint32_t caps2 = ReadU32(h + 108);
        // A mip count of 0 is read as a single level.
        if (mipCount == 0)
            mipCount = 1;

        size_t payloadOffset = 4 + theHeaderSize;
        DxgiFormat format = DxgiFormat::Unknown;
        uint32_t arraySize = 1;
        bool isCube = false;

        if ((pf.flags & PfFourCC) && pf.fourCC == MakeFourCC('D', 'X', '1', '0'))
        {
            if (aFileSize < payloadOffset + theDx10HeaderSize || someBytes.size() < payloadOffset + theDx10HeaderSize)
                return Fail(anError, "file shorter than its DX10 header");
            const uint8_t* x = data + payloadOffset;
            format = static_cast<DxgiFormat>(ReadU32(x));
            const uint32_t dimension = ReadU32(x + 4);
            const uint32_t misc = ReadU32(x + 8);
            arraySize = ReadU32(x + 12);
            payloadOffset += theDx10HeaderSize;
            if (dimension == Dimension1D || dimension == Dimension3D)
                return Fail(anError, "only 2D textures are supported");
            if (dimension != Dimension2D)
                return Fail(anError, "unknown resource dimension");
            if (arraySize == 0)
                return Fail(anError, "array size 0");
            if (misc & MiscTextureCube)
            {
                isCube = true;
                // Checked before multiplying, so six faces per cube cannot overflow or pass the
                // limit: 3 cubes become 18 slices.
                if (arraySize > MaxTextureArraySize / 6)
                    return Fail(anError, "too many cube maps");
                arraySize *= 6;
            }
        }
        else
        {
            format = FormatFromLegacy(pf);
            // Any one of the three volume signals rejects a legacy file, even when the others are
            // clear.
            if ((headerFlags & HeaderDepth) || (caps2 & Caps2Volume) || depth > 1)
                return Fail(anError, "volume textures are not supported");
            if (caps2 & Caps2Cubemap)
            {
                // A legacy cube map must list all six faces; partial cubes are refused.
                if ((caps2 & Caps2AllFaces) != Caps2AllFaces)
                    return Fail(anError, "cube map without all six faces");
                isCube = true;
                arraySize = 6;
            }
        }

        // A DX10 format is taken raw from the file, so this is where unknown values stop.
        if (!IsKnownFormat(format))
            return Fail(anError, "unsupported pixel format");
        if (width == 0 || height == 0)
            return Fail(anError, "zero width or height");
        if (width > MaxTextureDimension || height > MaxTextureDimension)
            return Fail(anError, "texture larger than 16384 pixels");
        if (arraySize > MaxTextureArraySize)
            return Fail(anError, "array larger than 2048 slices");
        if (isCube && width != height)
            return Fail(anError, "cube map faces are not square");
        // The mip count must fit both the global limit and the chain of the actual size.
        if (mipCount > MaxMipLevels || mipCount > FullMipCount(width, height))
            return Fail(anError, "more mip levels than the size allows");

        ImageData image;
        // Only the stored format gets the sRGB flags; the layouts below use the format as parsed.
        image.format = ApplySrgbFlags(format, someLoadFlags);
        image.width = width;
        image.height = height;
        image.mipCount = mipCount;
        image.arraySize = arraySize;
        image.isCube = isCube;
        image.subresources.reserve(size_t(arraySize) * mipCount);

        // Every size is at most 16384 x 16384 x 16 bytes per mip and 2048 slices, so the
        // running total fits in 64 bits; it is checked against the file before any copy.
        uint64_t offset = 0;
        // Subresources are laid out slice by slice, each with its whole mip chain, at increasing
        // offsets from the payload start.
        for (uint32_t slice = 0; slice < arraySize; ++slice)
        {
            uint32_t w = width, h2 = height;
            for (uint32_t mip = 0; mip < mipCount; ++mip)
            {
                const SurfaceLayout layout = GetSurfaceLayout(format, w, h2);
                Subresource sub;
                sub.offset = size_t(offset);
                sub.rowPitch = uint32_t(layout.rowPitch);
                sub.slicePitch = uint32_t(layout.sliceBytes);
                sub.width = w;
                sub.height = h2;
                image.subresources.push_back(sub);
                offset += layout.sliceBytes;
                // Checked per level so an overlong header fails early; aFileSize is at least
                // payloadOffset here, so the subtraction cannot wrap.
                if (offset > aFileSize - payloadOffset)
                    return Fail(anError, "file shorter than its header says");
                // Each side halves down to 1 on its own: 300 x 200 is 37 x 25 at level 3, and the
                // height reaches 1 at level 7 and stays there while the width reaches 1 at level
                // 8.
                w = w > 1 ? w / 2 : 1;
                h2 = h2 > 1 ? h2 / 2 : 1;
            }
        }

        // The outputs are written only on success; on failure they keep their earlier values.
        anImage = std::move(image);
        aPayloadOffset = payloadOffset;
        aPayloadSize = size_t(offset);
        return true;
    }

    // Parses a DDS image held in memory; bytes after the payload are ignored and only the payload
    // is copied into the image.
    bool ParseDds(std::span<const uint8_t> someBytes, uint32_t someLoadFlags, ImageData& anOut, std::string* anError)
    {
        ImageData image;
        size_t payloadOffset = 0;
        size_t payloadSize = 0;
        if (!ParseDdsHeader(someBytes, someBytes.size(), someLoadFlags, image, payloadOffset, payloadSize, anError))
            return false;
        image.bytes.assign(someBytes.data() + payloadOffset, someBytes.data() + payloadOffset + payloadSize);
        anOut = std::move(image);
        return true;
    }

    using FileCloser = std::unique_ptr<std::FILE, int (*)(std::FILE*)>;

    // Opens aPath for reading from its start: null unless it is a regular file of at most
    // aMaxBytes. Never waits: a FIFO or a device is refused, not opened for reading.
    static FileCloser OpenSized(const std::filesystem::path& aPath, uint64_t aMaxBytes, size_t& aSize)
    {
        FileCloser file(Plat::Runtime::OpenContentStream(aPath), &std::fclose);
        struct stat info{};
        // The size comes from the open stream, so the limit is checked against the file actually
        // opened.
        if (!file || ::fstat(::fileno(file.get()), &info) != 0 || uint64_t(info.st_size) > aMaxBytes)
            return FileCloser(nullptr, &std::fclose);
        aSize = size_t(info.st_size);
        return file;
    }

    // A zero size succeeds without calling fread.
    static bool ReadExactly(std::FILE* aFile, void* someBytes, size_t aSize)
    {
        return aSize == 0 || std::fread(someBytes, 1, aSize, aFile) == aSize;
    }

    // Reads the whole file into anOut and returns false if it cannot be opened, exceeds aMaxBytes
    // or reads short; after a short read, anOut has already been resized.
    bool ReadFileBytes(const std::filesystem::path& aPath, std::vector<uint8_t>& anOut, uint64_t aMaxBytes)
    {
        size_t size = 0;
        const FileCloser file = OpenSized(aPath, aMaxBytes, size);
        if (!file)
            return false;
        anOut.resize(size);
        return ReadExactly(file.get(), anOut.data(), size);
    }

    bool ReadFileBytes(const std::filesystem::path& aPath, FileBytes& anOut, uint64_t aMaxBytes)
    {
        size_t size = 0;
        const FileCloser file = OpenSized(aPath, aMaxBytes, size);
        if (!file)
            return false;
        // Zeroing first would touch every page of a large texture once more before the read.
        anOut.data = std::make_unique_for_overwrite<uint8_t[]>(size);
        anOut.size = size;
        return ReadExactly(file.get(), anOut.data.get(), size);
    }

    bool ReadDdsFile(const std::filesystem::path& aPath, uint32_t someLoadFlags, ImageData& anOut, std::string* anError)
    {
        size_t size = 0;
        // Files larger than 2 to the 32nd bytes are refused before any read.
        const FileCloser file = OpenSized(aPath, uint64_t(1) << 32, size);
        if (!file)
            return Fail(anError, "cannot read file");
        // The headers first, then the pixels straight into the image: a large texture's
        // bytes are read once, not into one buffer and copied to another.
        std::array<uint8_t, 4 + theHeaderSize + theDx10HeaderSize> header{};
        // A file shorter than the 148-byte buffer is read in full, and ParseDdsHeader checks what
        // it holds against the real size.
        const size_t headerBytes = std::min(size, header.size());
        if (!ReadExactly(file.get(), header.data(), headerBytes))
            return Fail(anError, "cannot read file");
        ImageData image;
        size_t payloadOffset = 0;
        size_t payloadSize = 0;
        if (!ParseDdsHeader({header.data(), headerBytes}, size, someLoadFlags, image, payloadOffset, payloadSize, anError))
            return false;
        image.bytes.resize(payloadSize);
        // The header read may have run into the pixels, so the file is repositioned at the payload
        // offset before the one read into image.bytes.
        if (payloadSize != 0 && (::fseeko(file.get(), off_t(payloadOffset), SEEK_SET) != 0 ||
                                 !ReadExactly(file.get(), image.bytes.data(), payloadSize)))
            return Fail(anError, "cannot read file");
        // anOut is replaced only after every read has succeeded.
        anOut = std::move(image);
        return true;
    }
}
