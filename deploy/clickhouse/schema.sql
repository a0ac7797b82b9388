-- The analytics tables, created on every shard (deploy/run-local runs each statement in turn;
-- statements are separated by a line holding only ";").
--
-- events: one row per event id. The game sends a batch again when its answer was lost, so an id
-- may arrive twice: ReplacingMergeTree keeps one row per id once parts merge, and queries read
-- with FINAL to count each id once before that. No partitioning, so a repeat always meets its
-- first copy.
-- events_all: the Distributed table over the shards, by a hash of the id, so a repeat lands on
-- the shard that has its first copy. The dashboard reads it.
-- collect: what nginx inserts the game's batches into, as they are ({"id":…,"event":{…}} a
-- line, nested keys read as event.name and so on); the view below moves each row on to
-- events_all, so an insert succeeds only once the shards have its rows.
CREATE DATABASE IF NOT EXISTS hr
;
CREATE TABLE IF NOT EXISTS hr.events (
    id String,
    name String,
    real_time Float64,
    game_time Float64,
    launch String,
    received DateTime
) ENGINE = ReplacingMergeTree ORDER BY id
;
CREATE TABLE IF NOT EXISTS hr.events_all AS hr.events ENGINE = Distributed(hr, hr, events, sipHash64(id))
;
CREATE TABLE IF NOT EXISTS hr.collect (
    id String,
    `event.name` String,
    `event.realTime` Float64,
    `event.gameTime` Float64
) ENGINE = Null
;
CREATE MATERIALIZED VIEW IF NOT EXISTS hr.collect_to_events TO hr.events_all AS
SELECT
    id,
    `event.name` AS name,
    `event.realTime` AS real_time,
    `event.gameTime` AS game_time,
    replaceRegexpOne(id, '-[0-9]+$', '') AS launch,
    now() AS received
FROM hr.collect
;
