// The reader's blocks of a card as the program reads them: the chip text
// block into a record, the new-address block, an other card's data.
#include "reading/Cidcard.h"

#include <cstdint>
#include <span>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const std::span<const uint8_t> bytes(data, size);
    CiDCard card(bytes.first(std::min(size, CardTextBlockSize)), 0);
    (void)card.NameText();
    (void)card.AddressText();
    (void)card.AgencyText();
    (void)card.IdCodeText();
    // The reader's claimed length is any number, the buffer what it wrote.
    const std::int64_t claimed = size >= 2 ? std::int64_t(data[0]) << 8 | data[1] : 0;
    for (std::int64_t length : {claimed, std::int64_t(size), -claimed})
        for (const QString& a : NewAddressesFromBlock(bytes, length))
            card.AddNewAddress(a);
    (void)VendorCardText(bytes, claimed);
    return 0;
}
