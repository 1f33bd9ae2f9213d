#pragma once
// The JPEG files written after a save: the photo, the card image of a chip
// card and the scanned page of a document, in the folders and under the
// names the [Save] settings choose.
#include <QByteArray>
#include <QImage>
#include <QString>

// The text with the blanks and control characters at both ends removed, as
// every setting and label text is taken before it is used here.
QString TrimmedText(const QString& text);

// The ID or document number as part of a file name: its digits and ASCII
// letters only, so a number can never reach another folder. Empty when
// nothing is left; such a name is refused.
QString NumberForFileName(const QString& number);

// folder + "/" + name; the "/" is left out when the folder ends with one.
QString FileInFolder(const QString& folder, const QString& name);

// Creates the folder when it does not exist (one level: its parent must
// exist). True when it is a folder afterwards.
bool MakeFolder(const QString& folder);

// A path from the settings may name a photo file of any name, as long as it
// is not a symbolic link nor anything else than a regular file (a missing
// file is fine: it is created).
bool IsPhotoFilePath(const QString& path);

// Writes the bytes as the whole file, replacing it. A symbolic link is not
// followed and only a regular file is written to.
bool WriteJpegFile(const QString& path, const QByteArray& bytes);

// Photo export modes ([Save] PhotoToJPG).
enum class PhotoFileMode { None = 0, OneFile = 1, ByNumber = 2 };

// Writes the photo at quality 100: OneFile to photoPath (its folder created
// when missing), ByNumber to folder/<number>.jpg (the folder created when
// missing). True when nothing was asked or the file was written.
bool SavePhotoJpegFile(const QImage& photo, PhotoFileMode mode, const QString& photoPath,
                       const QString& numberFolder, const QString& number);

// Writes an image as folder/<number>all.jpg at the given quality. With
// createFolder the folder is created (one level) when missing.
bool SaveNumberedImageJpeg(const QImage& image, const QString& folder, const QString& number,
                           int quality, bool createFolder);
