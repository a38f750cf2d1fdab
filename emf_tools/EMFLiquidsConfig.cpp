/*
 * Turns the config entry into a list of checked records in one pass over a bounded reader, so that
 * the caller can use the texture indices without testing them again and size its plasma table from
 * plasmaImages.
 */
#include "emf_tools/EMFLiquidsConfig.h"

#include "emf_tools/EMFErrors.h"
#include "emf_tools/EMFTools.h"

int emfParseLiquidsConfig(const uint8_t* data, size_t size, uint32_t textureCount, uint32_t plasmaEntries,
                          std::vector<EMFLiquidRecord>& records, uint32_t& plasmaImages) {
    records.clear();
    plasmaImages = 0;
    EMFReader reader(data, size);
    while (reader.remaining() >= EMF_LIQUID_RECORD_SIZE) {
        EMFLiquidRecord record;
        emfReadLiquidRecord(reader, record);
        if (record.nTexture >= textureCount) {
            emfError("liquid record %zu names texture %u of %u !\n", records.size(), record.nTexture,
                     textureCount);
            // Records read before the bad one are dropped too, so a failure hands back nothing.
            records.clear();
            plasmaImages = 0;
            return EMFERR_INVALID_DATA_FORMAT;
        }
        if (record.nPlasma >= plasmaEntries) {
            emfError("liquid record %zu names plasma image %u of %u !\n", records.size(), record.nPlasma,
                     plasmaEntries);
            records.clear();
            plasmaImages = 0;
            return EMFERR_INVALID_DATA_FORMAT;
        }
        // Indices may come in any order and leave gaps: plasma 4 and then 1 gives 5 images. The
        // check above keeps the + 1 from wrapping.
        if (record.nPlasma + 1 > plasmaImages) {
            plasmaImages = record.nPlasma + 1;
        }
        records.push_back(record);
    }
    if (reader.remaining() != 0) {
        emfTrace(":: warning :: liquids config ends with %zu bytes of a partial record !\n",
                 reader.remaining());
    }
    return EMF_OK;
}
