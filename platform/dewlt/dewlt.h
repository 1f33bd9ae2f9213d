#pragma once
// The photo decoder, as libdewlt.so exports it: turns the reader's photo
// block, saved as a .wlt file, into photo.bmp beside it (102 x 126 pixels,
// 24 bits a pixel, a Windows bitmap). The block's format is in wlt.h.

#ifdef __cplusplus
extern "C" {
#endif

#define DEWLT_OK 1              /* photo.bmp written */
#define DEWLT_WRITE_ERROR 0     /* photo.bmp cannot be written */
#define DEWLT_DECODE_ERROR (-1) /* the photo inside is not an image */
#define DEWLT_SUFFIX_ERROR (-2) /* the file name does not end in .wlt */
#define DEWLT_OPEN_ERROR (-3)   /* the file cannot be opened */
#define DEWLT_FORMAT_ERROR (-4) /* the file is not a photo block */
#define DEWLT_DEVICE_ERROR (-6) /* the reader did not allow the decoding */

#define DEWLT_PHOTO_WIDTH 102
#define DEWLT_PHOTO_HEIGHT 126

// Any answer but DEWLT_OK leaves no photo.bmp beside the file.
__attribute__((visibility("default"))) int dewlt(const char* path);

#ifdef __cplusplus
}
#endif
