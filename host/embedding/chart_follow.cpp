// A typed chart's following of its query: the follower made, remade and ended with it.
#include "host/embedding/chart_follow.h"

#include "platform/runtime/runtime_error.h"

namespace tessil::embedding {

void ChartFollowing::drawnFrom(host::FollowedQuery query) {
  const auto interval = follower_ ? std::optional(follower_->interval()) : std::nullopt;
  query_ = std::move(query);
  follower_.reset();
  // The new query is followed from its whole read, which the next poll makes.
  if (interval) follower_ = std::make_unique<host::QueryFollower>(*query_, *interval);
}

void ChartFollowing::forget() {
  query_.reset();
  follower_.reset();
}

host::FollowStep ChartFollowing::follow(host::ChartControl& control, std::chrono::milliseconds interval) {
  if (!query_)
    platform::raiseErrorAbout(platform::ErrorNumber::ObjectVariableNotSet,
                              "a chart follows the query it was drawn from: draw one with drawFromRecordset first");
  auto follower = std::make_unique<host::QueryFollower>(*query_, interval);
  host::FollowStep step = follower->start(control);
  follower_ = std::move(follower);
  return step;
}

host::FollowStep ChartFollowing::poll(host::ChartControl& control, std::chrono::milliseconds wait) {
  if (!follower_) return {};
  return follower_->poll(control, wait);
}

}  // namespace tessil::embedding
