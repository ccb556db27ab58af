// Pages of the chips.
#include "Catalogue.h"

namespace gallery {

void addChipsPages(std::vector<Page>& /*pages*/) {}

} // namespace gallery
