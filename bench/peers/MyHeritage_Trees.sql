-- MyHeritage trees in one recursive query, written as (match key, ahnentafel number, person id).
-- Base person of a match: the first MH_Ancestors row (lowest rowid) whose personId is the
-- match's person_url with the pedigree prefix removed (first occurrence, ignoring letter case)
-- cut to its first 17 characters; matches with a blank person_url have no tree. Then the father
-- (2n) and the mother (2n + 1) of every person numbered up to 25000, each the first row (lowest
-- rowid) with that personId: the personId index returns equal keys in rowid order.
-- Unlike kinloom-extract it ignores the "Private" rules and the dropped parentless father of
-- person 1, writes the persons in the order the walk finds them (not sorted by number per tree)
-- and writes the person's id instead of names, years and places.
WITH RECURSIVE
  url(matchID, url, at) AS (
    SELECT matchID, person_url,
           instr(lower(person_url), 'https://www.myheritage.com/pedigree-tree-')
    FROM MH_Match
    WHERE trim(person_url) <> ''),
  base(matchID, id) AS (
    SELECT matchID,
           substr(CASE WHEN at > 0 THEN substr(url, 1, at - 1) || substr(url, at + 41)
                       ELSE url END, 1, 17)
    FROM url),
  walk(matchID, n, personId, fatherId, motherId) AS (
    SELECT base.matchID, 1, p.personId, p.fatherId, p.motherId
    FROM base
    JOIN MH_Ancestors p ON p.rowid = (SELECT rowid FROM MH_Ancestors
                                      WHERE personId = base.id LIMIT 1)
    UNION ALL
    SELECT w.matchID, 2 * w.n, p.personId, p.fatherId, p.motherId
    FROM walk w
    JOIN MH_Ancestors p ON p.rowid = (SELECT rowid FROM MH_Ancestors
                                      WHERE personId = coalesce(w.fatherId, '') LIMIT 1)
    WHERE w.n <= 25000
    UNION ALL
    SELECT w.matchID, 2 * w.n + 1, p.personId, p.fatherId, p.motherId
    FROM walk w
    JOIN MH_Ancestors p ON p.rowid = (SELECT rowid FROM MH_Ancestors
                                      WHERE personId = coalesce(w.motherId, '') LIMIT 1)
    WHERE w.n <= 25000)
SELECT matchID AS "Relative Key", n AS "Seq", personId AS "Person" FROM walk;
