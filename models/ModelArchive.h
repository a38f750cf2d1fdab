#pragma once
// The game archive that the model loaders read their archive entries from. Start-up hands over the
// archive it opened as "archive.dat"; until then (and after it is cleared) archive loads fail.

class CArchiveFile;

void setModelArchive(CArchiveFile* archive);
CArchiveFile* getModelArchive();
