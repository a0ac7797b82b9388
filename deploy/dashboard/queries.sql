-- The dashboard's queries, read by index.html and by tools/analytics-report: each starts with a
-- line "-- panel: KEY | TITLE" and ends with a line holding only ";". Every count reads
-- events_all FINAL, so an event the game sent twice counts once.
-- panel: totals | Events
SELECT count() AS events, uniqExact(launch) AS launches, min(received) AS first_received, max(received) AS last_received
FROM hr.events_all FINAL
;
-- panel: funnel | Level funnel
SELECT level, plays, completions, failures, retries FROM
    (SELECT toUInt8(arrayJoin(range(20)) + 1) AS level)
ANY LEFT JOIN
    (SELECT
        toUInt8(toUInt32OrZero(extract(name, '^Level_([0-9]+)_'))) AS level,
        countIf(match(name, '^Level_[0-9]+_Play$')) AS plays,
        countIf(match(name, '^Level_[0-9]+_Complete$')) AS completions,
        countIf(match(name, '^Level_[0-9]+_Fail$')) AS failures,
        countIf(match(name, '^Level_[0-9]+_Fail_Retry$')) AS retries
    FROM hr.events_all FINAL
    WHERE match(name, '^Level_[0-9]+_(Play|Complete|Fail|Fail_Retry)$')
    GROUP BY level)
USING level
ORDER BY level
;
-- panel: sessions | Session lengths (minutes)
SELECT toFloat64OrZero(extract(name, '^Session_Length_([0-9.]+)_min$')) AS minutes, count() AS sessions
FROM hr.events_all FINAL
WHERE match(name, '^Session_Length_[0-9.]+_min$')
GROUP BY minutes
ORDER BY minutes
;
-- panel: ads | Ad impressions and rewarded videos by placement
SELECT name AS placement, count() AS impressions
FROM hr.events_all FINAL
WHERE name LIKE 'cp_inter_Impr_%' OR name IN ('watch_video_EarnCoins', 'Video_Watched_level_unlock')
GROUP BY placement
ORDER BY placement
;
-- panel: daily | Daily bonus claims by day
SELECT toUInt32OrZero(extract(name, '^Day_([0-9]+)_Reward_Collected$')) AS day, count() AS claims
FROM hr.events_all FINAL
WHERE match(name, '^Day_[0-9]+_Reward_Collected$')
GROUP BY day
ORDER BY day
;
-- panel: heroes | Hero purchases
SELECT replaceOne(name, '_Buy', '') AS hero, count() AS purchases
FROM hr.events_all FINAL
WHERE name IN ('Grey_Robot_Buy', 'Red_Spider_Buy', 'Green_Robot_Buy', 'Red_Robot_Buy')
GROUP BY hero
ORDER BY hero
;
