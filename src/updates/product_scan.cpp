/*
 * Walks the installed products that match a query, reads each version's manifest and hands the
 * applicable updates to a visitor. The visitor decides how far the walk goes: FirstUpdate stops it
 * at once, while PacketCollector reads packet files and fills a dictionary. The result of Scan
 * tells whether the walk may be used at all, and ListProductUpdates hands out its dictionary only
 * then.
 */
#include "updates/product_scan.h"

#include <vector>

#include "packages/installed_products.h"
#include "updates/exclusion_list.h"
#include "updates/packet_file.h"
#include "updates/update_applicability.h"
#include "updates/update_dictionary.h"
#include "updates/update_manifest.h"
#include "zyvo/component.h"

namespace mivora::updates {
namespace {

// What a scan does with each applicable update; false stops the scan.
class UpdateVisitor {
 public:
  virtual ~UpdateVisitor() = default;
  virtual bool Applicable(const packages::InstalledProduct& product, const std::u16string& location,
                          const std::u16string& updateName) = 0;
};

// Visits the applicable updates of the query's installed versions; false
// when the scan has no result: the installed products cannot be listed, or
// a manifest ended the scan.
bool Scan(const std::u16string& updateAddress, const ProductQuery& query, UpdateVisitor& visitor) {
  std::vector<packages::InstalledProduct> products;
  if (FAILED(packages::ListInstalledProducts(products))) return false;
  const zyvo::RegKey exclusions = OpenExclusionList();
  for (const packages::InstalledProduct& product : products) {
    if (product.code != query.productCode) continue;
    if (!query.version.empty() && product.version != query.version) continue;
    if (IsExcluded(exclusions, product.code, product.version)) continue;
    std::vector<std::u16string> locations;
    if (!ReadUpdateManifest(ManifestLocation(updateAddress, product.code, product.version), locations) ||
        locations.empty())
      return false;
    for (const std::u16string& location : locations) {
      const std::u16string name = PacketNameOf(location);
      // The visitor is asked only about applicable updates. When it stops the walk the result is
      // still true, because false is kept for a walk without a result.
      if (IsUpdateApplicable(product.code, product.version, query.filter, name) &&
          !visitor.Applicable(product, location, name))
        return true;
    }
  }
  return true;
}

class FirstUpdate final : public UpdateVisitor {
 public:
  bool found = false;
  bool Applicable(const packages::InstalledProduct&, const std::u16string&, const std::u16string&) override {
    found = true;
    return false;
  }
};

class PacketCollector final : public UpdateVisitor {
 public:
  explicit PacketCollector(IObjectDictionary* packets) : packets_(packets) {}
  bool Applicable(const packages::InstalledProduct& product, const std::u16string& location,
                  const std::u16string& updateName) override {
    zyvo::ComPtr<IMivoraUpdatePacket> packet;
    // The return value is not needed: a failed read and an incomplete file both leave packet
    // empty, and the next line tests that.
    ReadUpdatePacket(location, packet);
    if (packet) packets_->Add(zyvo::Bstr(ProductPacketKey(product.code, updateName)).Get(), packet.Get());
    return true;
  }

 private:
  // Borrowed: ListProductUpdates holds the reference for as long as the scan runs.
  IObjectDictionary* packets_;
};

}  // namespace

bool CheckProductUpdates(const std::u16string& updateAddress, const ProductQuery& query) {
  FirstUpdate first;
  // The result can be ignored: the first hit makes Scan return true at once, so a false result
  // means that found was never set.
  Scan(updateAddress, query, first);
  return first.found;
}

HRESULT ListProductUpdates(const std::u16string& updateAddress, const ProductQuery& query,
                           zyvo::ComPtr<IObjectDictionary>& found) {
  found.Reset();
  zyvo::ComPtr<IObjectDictionary> packets;
  if (const HRESULT hr = zyvo::CreateInstance(CLSID_ObjectDictionary, &packets); FAILED(hr)) return hr;
  PacketCollector collector(packets.Get());
  // S_OK with an empty found means that the scan had no result; S_OK with an empty dictionary
  // means that it ran to its end and added no packet.
  if (Scan(updateAddress, query, collector)) found = std::move(packets);
  return S_OK;
}

}  // namespace mivora::updates
