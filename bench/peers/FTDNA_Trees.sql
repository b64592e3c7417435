-- FTDNA trees in one recursive query, written as (match key, ahnentafel number, person id).
-- Base person of a tree: the first KLIndividual row (lowest rowid) whose matchid is the tree's
-- match key, found for all trees by one grouped pass over the table. Then the father (2n) and
-- the mother (2n + 1) of every person numbered up to 25000, each the first row (lowest rowid)
-- with that personId: the personId index returns equal keys in rowid order.
-- Unlike kinloom-extract it ignores the "Private" rules and the dropped parentless father of
-- person 1, writes the persons in the order the walk finds them (not sorted by number per tree)
-- and writes the person's id instead of names, years and places.
WITH RECURSIVE
  base(matchID, rid) AS (
    -- CROSS JOIN keeps the tree rows outside, so the grouped persons get an automatic index
    -- instead of a scan of the tree table per match key.
    SELECT t.matchID, b.rid
    FROM KLTree t
    CROSS JOIN (SELECT matchid, min(rowid) AS rid FROM KLIndividual GROUP BY matchid) b
      ON b.matchid = t.matchID
    WHERE t.source = 'FTDNA'),
  walk(matchID, n, personId, fatherId, motherId) AS (
    SELECT base.matchID, 1, p.personId, p.fatherId, p.motherId
    FROM base JOIN KLIndividual p ON p.rowid = base.rid
    UNION ALL
    SELECT w.matchID, 2 * w.n, p.personId, p.fatherId, p.motherId
    FROM walk w
    JOIN KLIndividual p ON p.rowid = (SELECT rowid FROM KLIndividual
                                      WHERE personId = coalesce(w.fatherId, '') LIMIT 1)
    WHERE w.n <= 25000
    UNION ALL
    SELECT w.matchID, 2 * w.n + 1, p.personId, p.fatherId, p.motherId
    FROM walk w
    JOIN KLIndividual p ON p.rowid = (SELECT rowid FROM KLIndividual
                                      WHERE personId = coalesce(w.motherId, '') LIMIT 1)
    WHERE w.n <= 25000)
SELECT matchID AS "Relative Key", n AS "Seq", personId AS "Person" FROM walk;
