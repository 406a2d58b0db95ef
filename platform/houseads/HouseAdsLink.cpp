/*
 * Fetches creatives, reports advert events and opens targets for the house adverts. A fetch has
 * two steps, the request for a creative and then the download of its picture, and both settle one
 * task with a LoadedCreative or an error. The other calls return nothing, and a failure there ends
 * as a log line.
 */
#include "platform/houseads/HouseAdsLink.h"

#include "core/input/Application.h"
#include "core/log/Log.h"
#include "core/scene/Engine.h"
#include "core/web/WebClient.h"

namespace openride::houseads {

void HouseAdsLink::post(std::function<void()> fn) const {
  // After the layer has gone the function is dropped, not queued, so nothing essential may depend
  // on it running.
  if (live && engine) engine->completions()->post(std::move(fn));
}

void HouseAdsLink::report(const std::string& unit, const std::string& creativeId,
                          services::AdvertEventKind kind) const {
  client->report(unit, creativeId, kind).then([unit, kind](const Result<Done>& sent) {
    if (!sent) log::info("house ads: ", services::advertEventName(kind), " on ", unit, " not counted: ", sent.message());
  });
}

void HouseAdsLink::openTarget(const std::string& address) const {
  Result<Done> opened = input::Application::openInBrowser(address);
  if (!opened) log::info("house ads: ", opened.message());
}

Task<LoadedCreative> fetchCreative(const LinkPtr& link, const std::string& unit, const ads::AdvertRequest& request) {
  TaskSource<LoadedCreative> answer;
  services::AdvertRequest wire{unit, request.nonPersonalised};
  // The callbacks hold the link by value, which keeps it allocated until the chain ends. The
  // answer is copied from step to step, and each copy settles the task returned at the bottom.
  link->client->request(wire).then([link, answer, unit](const Result<services::AdvertFill>& fill) mutable {
    if (!fill) return answer.fail("adverts", fill.message());
    // A request can succeed and still bring no creative; turning that into an error leaves callers
    // a single failure path.
    if (!fill.value().filled) return answer.fail("adverts", "no fill: the unit " + unit + " has no advert to show");
    services::AdvertCreative creative = fill.value().creative;
    link->client->picture(creative.picturePath).then([link, answer, creative](const Result<std::string>& bytes) mutable {
      if (!bytes) return answer.fail("adverts", bytes.message());
      if (!link->decoder) return answer.fail("adverts", "no picture decoder installed");
      Result<gui::PicturePtr> picture = link->decoder->decode(bytes.value(), creative.picturePath);
      if (!picture) return answer.fail("adverts", picture.message());
      answer.complete(LoadedCreative{creative, picture.value()});
    });
  });
  return answer.task();
}

}  // namespace openride::houseads
