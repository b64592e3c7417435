-- The command's own query with the columns that fill the eighteen fields of
-- Other_Relatives.csv, values as stored: kinloom-extract also cleans and title-cases the two
-- names, keeps the gender's initial and turns line breaks in the note into ";". The side from
-- paternal and maternal ("M" wins over "P", "?" for neither); numbers with one decimal; fields
-- no column fills are NULL (written empty).
SELECT testGuid AS "Profile Key", matchGuid AS "Relative Key", resolvedName AS "Relative Name",
       resolvedAdmin AS "Contact Name", resolvedGender AS "Gender",
       CASE WHEN maternal THEN 'M' WHEN paternal THEN 'P' ELSE '?' END AS "Side",
       NULL AS "Email", NULL AS "Maternal Halogroup", NULL AS "Paternal_Halogroup",
       printf('%.1f', sharedCentimorgans) AS "Shared cMs", sharedSegment AS "Segments",
       printf('%.1f', longestSegmentCentimorgans) AS "Longest Segment",
       NULL AS "Family Tree URL", NULL AS "Profile URL", note AS "Notes", NULL AS "Hertiage",
       NULL AS "Family Locations", NULL AS "Surnames"
FROM (Select mg.*, coalesce(mp.matchName, mg.matchTestDisplayName) as resolvedName, coalesce(mp.managedName, mp.matchName, mg.matchTestAdminDisplayName) as resolvedAdmin, coalesce(mp.displayGender, mg.subjectGender) as resolvedGender from Ancestry_matchGroups mg left join Ancestry_MatchProfile mp on mp.matchGuid = mg.matchGuid);
