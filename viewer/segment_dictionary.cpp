// The dictionary's tables. Element and component numbers are the fixed
// numbers callers address; rows not listed in a slot are empty.
#include "viewer/segment_dictionary.h"

#include "common/text.h"

namespace zk {

namespace {

// Answers what an X12 segment position may hold, from constant tables nested as slot, segment,
// element, component and value list. Lookups go inward: the slot's row count bounds the row, the
// segment's element count bounds the element, and the listed numbers are then found by scanning,
// because rows and elements have gaps. ZKX12 wraps this path as a numbered query, and
// dictionary_description ends it by searching the value list for a code's text. The tables have
// static storage and never change, so results point straight into them and no setup call is
// needed.
struct DictionarySlot {
    // Highest row number a caller may ask for, not the count of listed segments: slot 2 has 120
    // rows but lists ten segments.
    int rows = 0;
    // Views one of the kSlot arrays below without owning it. It is empty for a slot that has rows
    // but lists no segment, as in slots 1 and 6.
    std::span<const DictionarySegment> segments;
};

// NM108, set 2 row 13
constexpr CodePair kS2R13E8[] = {
    {"24", "Employers ID"},
    {"34", "Social Security"},
    {"XX", "National Provider ID"},
};

// SBR01, set 2 row 25
constexpr CodePair kS2R25E1[] = {
    {"P", "Primary"},
    {"S", "Secondary"},
    {"T", "Tertiary"},
};

// SBR02, set 2 row 25
constexpr CodePair kS2R25E2[] = {
    {"18", "Self"},
};

// SBR09, set 2 row 25
constexpr CodePair kS2R25E9[] = {
    {"09", "Self Pay"},
    {"10", "Central Certification"},
    {"11", "Other Non-Federal Programs"},
    {"12", "Preferred Provider Organization"},
    {"13", "Point of Service"},
    {"14", "Exclusive Provider Organization"},
    {"15", "Indemnity Insurance"},
    {"16", "Health Maintenance Organization Medicare Risk"},
    {"AM", "Automobile Medical"},
    {"BL", "Blue Cross Blue Shield"},
    {"CH", "Champus"},
    {"CI", "Commercial Insurance Company"},
    {"DS", "Disability"},
    {"HM", "Health Maintenance Organization"},
    {"LI", "Liability"},
    {"LM", "Liability Medical"},
    {"MB", "Medicare Part B"},
    {"MC", "Medicaid"},
    {"OF", "Other Federal Program"},
    {"TV", "Title V"},
    {"VA", "Veterans Administration Plan"},
    {"WC", "Workers Compensation Health Claim"},
    {"ZZ", "Mutually Defined"},
};

// PAT01, set 2 row 47
constexpr CodePair kS2R47E1[] = {
    {"01", "Spouse"},
    {"04", "Grandfather or Grandmother"},
    {"05", "Grandson or Granddaughter"},
    {"07", "Nephew or Niece"},
    {"09", "Adopted Child"},
    {"10", "Foster Child"},
    {"15", "Ward"},
    {"17", "Stepson or Stepdaughter"},
    {"19", "Child"},
    {"20", "Employee"},
    {"21", "Unknown"},
    {"22", "Handicapped Dependent"},
    {"23", "Spouse Dependent"},
    {"24", "Depndent of a Minor Dependent"},
    {"29", "Significant Other"},
    {"32", "Mother"},
    {"33", "Father"},
    {"34", "Other Adult"},
    {"36", "Emancipated Minor"},
    {"39", "Organ Donor"},
    {"40", "Cadaver Donor"},
    {"41", "Injured Plantiff"},
    {"43", "Child where insured has no Financial Responsibility"},
    {"53", "Life Partner"},
    {"G8", "Other Relationship"},
};

// CLM05-1, set 2 row 55
constexpr CodePair kS2R55E5C1[] = {
    {"11", "Office"},
    {"12", "Home"},
    {"21", "Inpatient"},
    {"22", "Outpatient"},
};

// REF02, set 2 row 111
constexpr CodePair kS2R111E2[] = {
    {"0B", "State Licence Number"},
    {"1A", "Blue Cross Provider Number"},
    {"1B", "Blue Shield Provider Number"},
    {"1C", "Medicare Provider Number"},
    {"1D", "Medicaid Provider Number"},
    {"1G", "Provider UPIN Number"},
    {"1H", "CHAMPUS Identification Number"},
    {"1J", "Facility ID Number"},
    {"B3", "Prefered Provider Organization Number"},
    {"BQ", "HMO Code Number"},
    {"EI", "Employers Identification Number"},
    {"FH", "Clinic Number"},
    {"G2", "Provider Commercial Number"},
    {"G5", "Provider Site Number"},
    {"LU", "Location Number"},
    {"SY", "Social Security Number"},
    {"U3", "Unique Suppier Identification Number"},
    {"X5", "State Industial Accident Provider Number"},
};

// BPR01, set 3 row 2
constexpr CodePair kS3R2E1[] = {
    {"C", "Payment Accompanies Remittance Advice"},
    {"D", "Make Payment Only"},
    {"H", "Notification Only"},
    {"I", "Remittance Information Only"},
    {"P", "Prenotification of Future Transfers"},
    {"U", "Split Payment and Remittance"},
    {"X", "Handling Partys Option to Split Payment and Remittance"},
};

// BPR02, set 3 row 2
constexpr CodePair kS3R2E2[] = {
    {"1", "Processed as Primary"},
    {"2", "Processed as Secondary"},
    {"3", "Processed as Tertiary"},
    {"4", "Denied"},
    {"5", "Pended"},
    {"10", "Received, but not in process"},
    {"13", "Suspended"},
    {"15", "Suspended - investigation with field"},
    {"16", "Suspended - return with material"},
};

// BPR04, set 3 row 2
constexpr CodePair kS3R2E4[] = {
    {"C", "Credit"},
    {"D", "Debit"},
};

// BPR05, set 3 row 2
constexpr CodePair kS3R2E5[] = {
    {"ACH", "Automated Clearing House"},
    {"BOP", "Financial Institution Option"},
    {"CHK", "Check"},
    {"FWT", "Federal Reserve Funds/Wire Transfer"},
    {"NON", "Non-Payment Data"},
    {"CCP", "Cash Concentration/Disbursement"},
    {"CTX", "Corporate Trade Exchange"},
};

// N103, set 3 row 13
constexpr CodePair kS3R13E3[] = {
    {"FI", "Federal Taxpayers Identification Number"},
    {"XX", "Health Care Financing Administration National"},
};

// REF01, set 3 row 16
constexpr CodePair kS3R16E1[] = {
    {"0B", "State License Number"},
    {"1A", "Blue Cross Provider Number"},
    {"1B", "Blue Shield Provider Number"},
    {"1C", "Medicare Provider Number"},
    {"1D", "Medicaid Provider Number"},
    {"1E", "Dentist License Number"},
    {"1F", "Anesthesia License Number"},
    {"1G", "Provider UPIN Number"},
    {"1H", "CHAMPUS Identification Number"},
    {"D3", "National Association of Boards of Pharmacy Number"},
    {"G2", "Provider Commercial Number"},
    {"N5", "Provider Plan Network Identification Number"},
    {"PQ", "Payee Identification"},
    {"TJ", "Federal Taxpayers Identification Number"},
};

// CLP02, set 3 row 20
constexpr CodePair kS3R20E2[] = {
    {"1", "Processed as Primary"},
    {"2", "Processed as Secondary"},
    {"3", "Processed as Tertiary"},
    {"4", "Denied"},
    {"5", "Pended"},
    {"10", "Received, but not in process"},
    {"13", "Suspended"},
    {"15", "Suspended - investigation with field"},
    {"16", "Suspended - return with material"},
    {"17", "Suspended - review pending"},
    {"19", "Processed as Primary, Forwarded to Additional Payer(s)"},
    {"20", "Processed as Secondary, Forwarded to Additional Payers(s)"},
    {"21", "Processed as Tertiary, Forwarded to Additional Payer(s)"},
    {"22", "Reversal of Previous Payment"},
    {"23", "Not Our Claim, Forwarded to Additional Payer(s)"},
    {"25", "Predetermination Pricing Only - No Payment"},
    {"27", "Reviewed"},
};

// CLP06, set 3 row 20
constexpr CodePair kS3R20E6[] = {
    {"12", "Preferred Provider Organization (PPO)"},
    {"13", "Point of Service (POS)"},
    {"14", "Exclusive Provider Organization (EPO)"},
    {"15", "Indemnity Insurance"},
    {"16", "Health Maintenance Organization (HMO) Medicare"},
    {"AM", "Automobile Medical"},
    {"CH", "Champus"},
    {"DS", "Disability"},
    {"HM", "Health Maintenance Organization"},
    {"LM", "Liability Medical"},
    {"MA", "Medicare Part A"},
    {"MB", "Medicare Part B"},
    {"MC", "Medicaid"},
    {"OF", "Other Federal Program"},
    {"TV", "Title V"},
    {"VA", "Veteran Administration Plan"},
    {"WC", "Workers Compensation Health Claim"},
};

// CAS01, set 3 row 21
constexpr CodePair kS3R21E1[] = {
    {"CO", "Contractual Obligations"}, {"CR", "Correction and Reversals"},
    {"OA", "Other adjustments"},       {"PI", "Payor Initiated Reductions"},
    {"PR", "Patient Responsibility"},
};

// NM108, set 3 row 22
constexpr CodePair kS3R22E8[] = {
    {"34", "Social Security Number"},
    {"HN", "Health Insurance Claim (HIC) Number"},
    {"II", "United States National Individual Identifier"},
    {"MI", "Member Identification Number"},
    {"MR", "Medicaid Recipient Identification Number"},
};

// NM108, set 3 row 24
constexpr CodePair kS3R24E8[] = {
    {"BD", "Blue Cross Provider Number"},
    {"BS", "Blue Shield Provider Number"},
    {"FI", "Federal Taxpayers Identification Number"},
    {"MC", "Medicaid Provider Number"},
    {"PC", "Provider Commercial Number"},
    {"SL", "State License Number"},
    {"UP", "Unique Physician Identification Number (UPIN)"},
    {"XX", "Health Care Financing Administration National"},
};

// EB01, set 5 row 24
constexpr CodePair kS5R24E1[] = {
    {"1", "Active Coverage"},
    {"2", "Active Full Risk Capitation"},
    {"3", "Active Service Capitated"},
    {"4", "Active Service Capitated to Primary Care Physician"},
    {"5", "Active Pending Investigation"},
    {"6", "Inactive"},
    {"7", "Inactive Pending Eligibility Update"},
    {"8", "Inactive Pending Investigation"},
    {"A", "Co-Insurance"},
    {"B", "Co-Payment"},
    {"C", "Deductable"},
    {"CB", "Coverage Basis"},
    {"D", "Benefit Description"},
    {"E", "Exclusions"},
    {"F", "Limitations"},
    {"G", "Out of pocket Stop Loss"},
    {"H", "Unlimited"},
    {"I", "Non-Covered"},
    {"J", "Cost Containment"},
    {"K", "Reserve"},
    {"L", "Primary Care Provider"},
    {"M", "Pre-existing Condition"},
    {"MC", "Managed Care"},
    {"N", "Service Restricted to Following Provider"},
    {"O", "Not Deemed a Medical Necessity"},
    {"P", "Benefit Disclaimer"},
    {"Q", "Second Surgical Opinion Required"},
    {"R", "Other or Additional Payer"},
    {"S", "Prior Years History"},
    {"T", "Cards Reported Lost or Stolen"},
    {"U", "Contract Following"},
    {"V", "Cannot Process"},
    {"W", "Other Source of Data"},
    {"X", "Health Care Facility"},
    {"Y", "Spend Down"},
};

// EB02, set 5 row 24
constexpr CodePair kS5R24E2[] = {
    {"CHD", "Children Only"}, {"DEP", "Dependents Only"},     {"ECH", "Employee and Children"},
    {"EMP", "Employee Only"}, {"ESP", "Employee and Spouse"}, {"FAM", "Family"},
    {"IND", "Individual"},    {"SPC", "Spouse and Children"}, {"SPO", "Spouse Only"},
};

// EB03, set 5 row 24
constexpr CodePair kS5R24E3[] = {
    {"1", "Medical Care"},
    {"2", "Surgical"},
    {"3", "Consultation"},
    {"4", "Diagnostic X-Ray"},
    {"5", "Diagnostic Lab"},
    {"7", "Anesthesia"},
    {"8", "Surgical Assistance"},
    {"9", "Other Medical"},
    {"10", "Blood Charges"},
    {"11", "Used Durable Medical Equipment"},
    {"12", "Durable Medical Equipment Purchase"},
    {"13", "Ambulatory Service Center Facility"},
    {"14", "Renal Supplies in the Home"},
    {"15", "Alternate Method Dialysis"},
    {"16", "Chronic Renal Disease (CRD) Equipment"},
    {"17", "Pre-Admission Testing"},
    {"18", "Durable Medical Equipment Rental"},
    {"19", "Pneumonia Vaccine"},
    {"20", "Second Surgical Opinion"},
    {"21", "Third Surgical Opinion"},
    {"22", "Social Work"},
    {"23", "Diagnostic Dental"},
    {"24", "Periodontics"},
    {"25", "Restorative"},
    {"26", "Endodontics"},
    {"27", "Maxillofacial Prosthetics"},
    {"28", "Adjunctive Dental Services"},
    {"30", "Health Benefit Plan Coverage"},
    {"32", "Plan Waiting Period"},
    {"33", "Chiropractic"},
    {"34", "Chiropractic Office Visits"},
    {"35", "Dental Care"},
    {"36", "Dental Crowns"},
    {"37", "Dental Accident"},
    {"38", "Orthodontics"},
    {"39", "Prosthodontics"},
    {"40", "Oral Surgery"},
    {"41", "Routine (Preventive) Dental"},
    {"42", "Home Health Care"},
    {"43", "Home Health Prescriptions"},
    {"44", "Home Health Visits"},
    {"45", "Hospice"},
    {"46", "Respite Care"},
    {"47", "Hospital"},
    {"48", "Hospital - Inpatient"},
    {"49", "Hospital - Room and Board"},
    {"50", "Hospital - Outpatient"},
    {"51", "Hospital - Emergency Accident"},
    {"52", "Hospital - Emergency Medical"},
    {"53", "Hospital - Ambulatory Surgical"},
    {"54", "Long Term Care"},
    {"55", "Major Medical"},
    {"56", "Medically Related Transportation"},
    {"57", "Air Transportation"},
    {"58", "Cabulance"},
    {"59", "Licensed Ambulance"},
    {"60", "General Benefits"},
    {"61", "In-vitro Fertilization"},
    {"62", "MRI/CAT Scan"},
    {"63", "Donor Procedures"},
    {"64", "Acupuncture"},
    {"65", "Newborn Care"},
    {"66", "Pathology"},
    {"67", "Smoking Cessation"},
    {"68", "Well Baby Care"},
    {"69", "Maternity"},
    {"70", "Transplants"},
    {"71", "Audiology Exam"},
    {"72", "Inhalation Therapy"},
    {"73", "Diagnostic Medical"},
    {"74", "Private Duty Nursing"},
    {"75", "Prosthetic Device"},
    {"76", "Dialysis"},
    {"77", "Otological Exam"},
    {"78", "Chemotherapy"},
    {"79", "Allergy Testing"},
    {"80", "Immunizations"},
    {"81", "Routine Physical"},
    {"82", "Family Planning"},
    {"83", "Infertility"},
    {"84", "Abortion"},
    {"85", "AIDS"},
    {"86", "Emergency Services"},
    {"87", "Cancer"},
    {"88", "Pharmacy"},
    {"89", "Free Standing Prescription Drug"},
    {"90", "Mail Order Prescription Drug"},
    {"91", "Brand Name Prescription Drug"},
    {"92", "Generic Prescription Drug"},
    {"93", "Podiatry"},
    {"94", "Podiatry - Office Visits"},
    {"95", "Podiatry - Nursing Home Visits"},
    {"96", "Professional (Physician)"},
    {"97", "Anesthesiologist"},
    {"98", "Professional (Physician) Visit - Office"},
    {"99", "Professional (Physician) Visit - Inpatient"},
    {"A0", "Professional (Physician) Visit - Outpatient"},
    {"A1", "Professional (Physician) Visit - Nursing Home"},
    {"A2", "Professional (Physician) Visit - Skilled Nursing Facility"},
    {"A3", "Professional (Physician) Visit - Home"},
    {"A4", "Psychiatric"},
    {"A5", "Psychiatric - Room and Board"},
    {"A6", "Psychotherapy"},
    {"A7", "Psychiatric - Inpatient"},
    {"A8", "Psychiatric - Outpatient"},
    {"A9", "Rehabilitation"},
    {"AA", "Rehabilitation - Room and Board"},
    {"AB", "Rehabilitation - Inpatient"},
    {"AC", "Rehabilitation - Outpatient"},
    {"AD", "Occupational Therapy"},
    {"AE", "Physical Medicine"},
    {"AF", "Speech Therapy"},
    {"AG", "Skilled Nursing Care"},
    {"AH", "Skilled Nursing Care - Room and Board"},
    {"AI", "Substance Abuse"},
    {"AJ", "Alcoholism"},
    {"AK", "Drug Addiction"},
    {"AL", "Vision (Optometry)"},
    {"AM", "Frames"},
    {"AN", "Routine Exam"},
    {"AO", "Lenses"},
    {"AQ", "Nonmedically Necessary Physical"},
    {"AR", "Experimental Drug Therapy"},
    {"BA", "Independent Medical Evaluation"},
    {"BB", "Partial Hospitalization (Psychiatric)"},
    {"BC", "Day Care (Psychiatric)"},
    {"BD", "Cognitive Therapy"},
    {"BE", "Massage Therapy"},
    {"BF", "Pulmonary Rehabilitation"},
    {"BG", "Cardiac Rehabilitation"},
    {"BH", "Pediatric"},
    {"BI", "Nursery"},
    {"BJ", "Skin"},
    {"BK", "Orthopedic"},
    {"BL", "Cardiac"},
    {"BM", "Lymphatic"},
    {"BN", "Gastrointestinal"},
    {"BP", "Endocrine"},
    {"BQ", "Neurology"},
    {"BR", "Eye"},
    {"BS", "Invasive Procedures"},
};

// EB04, set 5 row 24
constexpr CodePair kS5R24E4[] = {
    {"12", "Medicare Secondary Working Aged Beneficiary or Spouse with Employer Group Health Plan"},
    {"13",
     "Medicare Secondary End Stage Renal Disease Beneficiary in the 12 month coordination period "
     "with an employers group health plan"},
    {"14", "Medicare Secondary No fault Insurance including Auto is Primary"},
    {"15", "Medicare Secondary Workers Compensation"},
    {"16", "Medicare Secondary Public Health Service or Other Federal Agency"},
    {"41", "Medicare Secondary Black Lung"},
    {"42", "Medicare Secondary Veterans Administration"},
    {"43", "Medicare Secondary Disabled Beneficiary Under Age 65 with Large Group Health Plan"},
    {"47", "Medicare Secondary Other Liability Insurance is Primary"},
    {"AP", "Auto Insurance Policy"},
    {"C1", "Commercial"},
    {"CO", "Consolidated Omnibus Reconciliation Act COBRA"},
    {"CP", "Medicare Conditionally Primary"},
    {"D", "Disability"},
    {"DB", "Disability Benefits"},
    {"EP", "Exclusive Provider Organization"},
    {"FF", "Family or Friends"},
    {"GP", "Group Policy"},
    {"HM", "Health Maintenance Organization"},
    {"HN", "Health Maintenance Organization Medicare Risk"},
    {"HS", "Special Low Income Medicare Beneficiary"},
    {"IN", "Indemnity"},
    {"IP", "Individual Policy"},
    {"LC", "Long Term Care"},
    {"LD", "Long Term Policy"},
    {"LI", "Life Insurance"},
    {"LT", "Litigation"},
    {"MA", "Medicare Part A"},
    {"MB", "Medicare Part B"},
    {"MC", "Medicaid"},
    {"MH", "Medigap Part A"},
    {"MI", "Medigap part B"},
    {"MP", "Medicare Primary"},
    {"OT", "Other"},
    {"PE", "Property Insurance Personel"},
    {"PL", "Personal"},
    {"PP", "Personal Payment Cash No Insurance"},
    {"PR", "Prefered provider Organization"},
    {"Ps", "Point of Service"},
    {"QM", "Qualified Medicare Beneficiary"},
    {"RP", "Property Insurance Real"},
    {"SP", "Supplemental Policy"},
    {"TF", "Tax Equity Fiscal Responsibility Act TEFRA"},
    {"WC", "Worker Compensation"},
    {"WU", "Wrap Up Policy"},
};

// EB07, set 5 row 24
constexpr CodePair kS5R24E7[] = {
    {"6", "Hour"},          {"7", "Day"},
    {"13", "24 Hours"},     {"21", "Years"},
    {"22", "Service Year"}, {"23", "Calendar Year"},
    {"24", "Year to Date"}, {"25", "Contract"},
    {"26", "Episode"},      {"27", "Visit"},
    {"28", "Outlier"},      {"29", "Remaining"},
    {"30", "Exceeded"},     {"31", "Not Exceeded"},
    {"32", "Lifetime"},     {"33", "Lifetime Remaining"},
    {"34", "Month"},        {"35", "Week"},
    {"36", "Admission"},
};

// EB10, set 5 row 24
constexpr CodePair kS5R24E10[] = {
    {"99", "Quantity Used"},
    {"CA", "Covered Actual"},
    {"CE", "Covered Estimated"},
    {"DB", "Deductable Blood Units"},
    {"DY", "Days"},
    {"HS", "Hours"},
    {"LA", "Life Time Reserve Actual"},
    {"LE", "Life Time Reserve Estimated"},
    {"MN", "Month"},
    {"P6", "Number of Services or Procedures"},
    {"QA", "Quantity Approved"},
    {"S7", "Age High Value"},
    {"S8", "Age Low Value"},
    {"VS", "Visits"},
    {"YY", "Years"},
};

// EB11, set 5 row 24
constexpr CodePair kS5R24E11[] = {
    {"18", "Plan Number"},
    {"1L", "Group or Policy Number"},
    {"1W", "Member Identification Number"},
    {"49", "Family Unit Number"},
    {"6P", "Group Number"},
    {"A6", "Employee Identification Number"},
    {"CT", "Contract Number"},
    {"EA", "Medical Record Identification Number"},
    {"EJ", "Patient Account Number"},
    {"F6", "Health Insurance Claim (HIC) Number"},
    {"GH", "Identification Card Serial Number"},
    {"HJ", "Identity Card Number"},
    {"IG", "Insurance Policy Number"},
    {"N6", "Plan Network Identification Number"},
    {"NQ", "Medicaid Recipient Identification Number"},
    {"Y", "Social Security Number"},
};

// EB12, set 5 row 24
constexpr CodePair kS5R24E12[] = {
    {"04", "Authorized Quantity Exceeded"},
    {"15", "Required application data is missing"},
    {"41", "Authorization/Access Restrictions"},
    {"42", "Unable to Respond at Current Time"},
    {"43", "Service Provider Number invalid"},
    {"50", "Provider Ineligible For Inquiries"},
    {"51", "Provider Not on File"},
    {"56", "Inappropriate Issue Date"},
    {"57", "Invalid Missing Date of Service"},
    {"58", "Missing Subscriber DOB"},
    {"62", "Date of Service out of allowable range"},
    {"63", "Date of Service in Future"},
    {"64", "Invalid or Missing Subscriber ID"},
    {"66", "Invalid Missing Patient Gender Code"},
    {"67", "Patient Not Found"},
    {"72", "Invalid Missing Subscriber Insured ID"},
    {"75", "Subscriber/Insured not Found"},
    {"79", "Invalid Participant Identification"},
    {"T4", "Missing data for Information Source"},
};

// STC01-3, set 7 row 14
constexpr CodePair kS7R14E1C3[] = {
    {"13", "Contracted Service Provider"},
    {"17", "Consultant's Office"},
    {"1E", "Health Maintenance Organization"},
    {"1G", "Oncology Center"},
    {"1H", "Kidney Dialysis Unit"},
    {"1I", "Preferred Provider Organization (PPO)"},
    {"1O", "Acute Care Hospital"},
    {"1P", "Provider"},
    {"1Q", "Military Facility"},
    {"1R", "1R"},
    {"1S", "Outpatient Surgicenter"},
    {"1T", "1T"},
    {"1U", "Long Term Care Facility"},
    {"1V", "Extended Care Facility"},
    {"1W", "Psychiatric Health Facility"},
    {"1X", "Laboratory"},
    {"1Y", "Retail Pharmacy"},
    {"1Z", "Home Health Care"},
    {"28", "Subcontractor"},
    {"2A", "2A"},
    {"2B", "Third-Party Administrator"},
    {"2E", "2E"},
    {"2I", "2I"},
    {"2K", "2K"},
    {"2P", "2P"},
    {"2Q", "2Q"},
    {"2S", "2S"},
    {"2Z", "2Z"},
    {"30", "Service Supplier"},
    {"36", "Employer"},
    {"3A", "3A"},
    {"3C", "3C"},
    {"3D", "3D"},
    {"3E", "3E"},
    {"3F", "3F"},
    {"3G", "3G"},
    {"3H", "3H"},
    {"3I", "3I"},
    {"3J", "3J"},
    {"3K", "3K"},
    {"3L", "3L"},
    {"3M", "3M"},
    {"3N", "3N"},
    {"3O", "3O"},
    {"3P", "3P"},
    {"3Q", "3Q"},
    {"3R", "3R"},
    {"3S", "3S"},
    {"3T", "3T"},
    {"3U", "3U"},
    {"3V", "3V"},
    {"3W", "3W"},
    {"3X", "3X"},
    {"3Y", "3Y"},
    {"3Z", "3Z"},
    {"40", "Receiver"},
    {"43", "Claimant Authorized Representative"},
    {"44", "Data Processing Service Bureau"},
    {"4A", "4A"},
    {"4B", "4B"},
    {"4C", "4C"},
    {"4D", "4D"},
    {"4E", "4E"},
    {"4F", "4F"},
    {"4G", "4G"},
    {"4H", "Emergency Department"},
    {"4I", "4I"},
    {"4J", "4J"},
    {"4L", "4L"},
    {"4M", "4M"},
    {"4N", "4N"},
    {"4O", "4O"},
    {"4P", "4P"},
    {"4Q", "4Q"},
    {"4R", "4R"},
    {"4S", "4S"},
    {"4U", "4U"},
    {"4V", "4V"},
    {"4W", "4W"},
    {"4X", "Hemodialysis Facility"},
    {"4Y", "4Y"},
    {"4Z", "Hospice"},
    {"5A", "5A"},
    {"5B", "5B"},
    {"5C", "Blood Bank"},
    {"5D", "5D"},
    {"5E", "5E"},
    {"5F", "5F"},
    {"5G", "5G"},
    {"5H", "5H"},
    {"5I", "5I"},
    {"5J", "5J"},
    {"5K", "5K"},
    {"5L", "5L"},
    {"5M", "5M"},
    {"5N", "5N"},
    {"5O", "5O"},
    {"5P", "5P"},
    {"5Q", "5Q"},
    {"5R", "5R"},
    {"5S", "5S"},
    {"5T", "5T"},
    {"5U", "5U"},
    {"5V", "5V"},
    {"5W", "5W"},
    {"5X", "5X"},
    {"5Y", "5Y"},
    {"5Z", "5Z"},
    {"61", "Performed At"},
    {"6A", "6A"},
    {"6B", "6B"},
    {"6C", "6C"},
    {"6D", "6D"},
    {"6E", "6E"},
    {"6F", "6F"},
    {"6G", "6G"},
    {"6H", "6H"},
    {"6I", "6I"},
    {"6J", "6J"},
    {"6K", "6K"},
    {"6L", "6L"},
    {"6M", "6M"},
    {"6N", "6N"},
    {"6O", "6O"},
    {"6P", "6P"},
    {"6Q", "6Q"},
    {"6R", "6R"},
    {"6S", "6S"},
    {"6U", "6U"},
    {"6V", "6V"},
    {"6W", "6W"},
    {"6X", "6X"},
    {"6Y", "Case Manager"},
    {"71", "Attending Physician"},
    {"72", "Operating Physician"},
    {"73", "Other Physician"},
    {"74", "Corrected Insured"},
    {"77", "Service Location"},
    {"7C", "Place of Occurrence"},
    {"80", "Hospital"},
    {"82", "Rendering Provider"},
    {"84", "Subscriber's Employer"},
    {"85", "Billing Provider"},
    {"87", "Pay-to Provider"},
    {"95", "Research Institute"},
    {"CK", "Pharmacist"},
    {"CZ", "Admitting Surgeon"},
    {"D2", "Commercial Insurer"},
    {"DD", "Assistant Surgeon"},
    {"DJ", "Consulting Physician"},
    {"DK", "Ordering Physician"},
    {"DN", "Referring Provider"},
    {"DO", "Dependent Name"},
    {"DQ", "Supervising Physician"},
    {"E1", "E1"},
    {"E2", "E2"},
    {"E7", "Previous Employer"},
    {"E9", "Participating Laboratory"},
    {"FA", "Facility"},
    {"FD", "Physical Address"},
    {"FE", "Mail Address"},
    {"G0", "Dependent Insured"},
    {"G3", "Clinic"},
    {"GB", "Other Insured"},
    {"GD", "Guardian"},
    {"GI", "Paramedic"},
    {"GJ", "Paramedical Company"},
    {"GK", "Previous Insured"},
    {"GM", "Spouse Insured"},
    {"GY", "Treatment Facility"},
    {"HF", "HF"},
    {"HH", "Home Health Agency"},
    {"I3", "Independent Physicians Association (IPA)"},
    {"IJ", "Injection Point"},
    {"IL", "Insured or Subscriber"},
    {"IN", "Insurer"},
    {"LI", "Independent Lab"},
    {"LR", "Legal Representative"},
    {"MR", "Medical Insurance Carrier"},
    {"OB", "Ordered By"},
    {"OD", "Doctor of Optometry"},
    {"OX", "Oxygen Therapy Facility"},
    {"P0", "Patient Facility"},
    {"P2", "Primary Insured or Subscriber"},
    {"P3", "Primary Care Provider"},
    {"P4", "Prior Insurance Carrier"},
    {"P6", "P6"},
    {"P7", "P7"},
    {"PT", "PT"},
    {"PV", "PV"},
    {"PW", "Pickup Address"},
    {"QA", "Pharmacy"},
    {"QB", "Purchase Service Provider"},
    {"QC", "Patient"},
    {"QD", "Responsible Party"},
    {"QE", "Policyholder"},
    {"QH", "Physician"},
    {"QK", "Managed Care"},
    {"QL", "Chiropractor"},
    {"QN", "Dentist"},
    {"QO", "Doctor of Osteopathy"},
    {"QS", "Podiatrist"},
    {"QV", "Group Practice"},
    {"QY", "Medical Doctor"},
    {"RC", "Receiving Location"},
    {"RW", "Rural Health Clinic"},
    {"S4", "Skilled Nursing Facility"},
    {"SJ", "Service Provider"},
    {"SU", "Supplier/Manufacturer"},
    {"T4", "Transfer Point"},
    {"TQ", "TQ"},
    {"TT", "Transfer To"},
    {"TU", "TU"},
    {"UH", "Nursing Home"},
    {"X3", "Utilization Management Organization"},
    {"X4", "Spouse"},
    {"X5", "Durable Medical Equipment Supplier"},
    {"ZZ", "Mutually Defined"},
};

// The leading number is the component's position inside the composite element, and lookups compare
// it with the caller's component argument. Components are numbered from 1, because component 0
// asks for the element itself.
constexpr DictionaryComponent kS2R55E5Components[] = {
    {1, {"E", "Claim Submitter Idenifier", "Required", kS2R55E5C1, {}}},
};

// Component 3 is the one entry here, so asking for component 1 or 2 of this element finds nothing.
// The number 3 has to be written out because the array index, 0, plays no part in the lookup.
constexpr DictionaryComponent kS7R14E1Components[] = {
    {3, {"E", "Entity Identifier Code", "Required", kS7R14E1C3, {}}},
};

// An element with a fixed value has an empty code list and a filled last field. ZKX12 then answers
// query 3 with "837" itself rather than with a list of codes.
constexpr DictionaryElement kS2R1Elements[] = {
    {1, {"E", "", "", {}, "837"}, {}},
};

// The list is viewed, not copied, which is why the code arrays must be defined above the elements
// and have static storage. A code added to kS2R13E8 shows up here with no other change, since the
// span takes its length from the array.
constexpr DictionaryElement kS2R13Elements[] = {
    {8, {"E", "Billing provider Code", "Required", kS2R13E8, {}}, {}},
};

// Elements 3 to 8 lie within the nine places of row 25 but are not listed, so a lookup of one of
// them gives null, just like a position past the end.
constexpr DictionaryElement kS2R25Elements[] = {
    {1, {"E", "Payer Resposibility Sequence Number Code", "Required", kS2R25E1, {}}, {}},
    {2, {"E", "Individual Relationship Code", "Situational", kS2R25E2, {}}, {}},
    {9, {"E", "Claim Filing Indicator Code", "Situational", kS2R25E9, {}}, {}},
};

// The 25 codes of the list are what ZKX12 counts for row 47, element 1 under query 2.
constexpr DictionaryElement kS2R47Elements[] = {
    {1, {"E", "Individual Relationship Code", "Required", kS2R47E1, {}}, {}},
};

// Element 5 is a composite: its own entry is left empty and the value list hangs on component 1.
// So dictionary_entry(2, 55, 5, 1) reaches the list with "11" for "Office", while component 0
// gives the empty entry.
constexpr DictionaryElement kS2R55Elements[] = {
    {5, {}, kS2R55E5Components},
};

constexpr DictionaryElement kS2R111Elements[] = {
    {2, {"E", "Claim Submitter Idenifier", "Required", kS2R111E2, {}}, {}},
};

// Element 3 is skipped, so the entry for element 4 stands at index 2. Lookups must therefore
// compare the number and never index the array by element.
constexpr DictionaryElement kS3R2Elements[] = {
    {1, {"E", "Claim Status Code", "Required", kS3R2E1, {}}, {}},
    {2, {"E", "Trans Header Code", "Required", kS3R2E2, {}}, {}},
    {4, {"E", "Trans Debit Credit", "Required", kS3R2E4, {}}, {}},
    {5, {"E", "Trans Pay Method", "Required", kS3R2E5, {}}, {}},
};

// Element 3 is also the last place of its segment, which declares three. Lowering that count in
// kSlot3 would hide this entry, because the range check comes before the search.
constexpr DictionaryElement kS3R13Elements[] = {
    {3, {"E", "Code", "Required", kS3R13E3, {}}, {}},
};

constexpr DictionaryElement kS3R16Elements[] = {
    {1, {"E", "Code", "Required", kS3R16E1, {}}, {}},
};

// Two lists on one segment keep equal codes apart by element: "13" is "Suspended" in element 2 and
// "Point of Service (POS)" in element 6.
constexpr DictionaryElement kS3R20Elements[] = {
    {2, {"E", "Claim Status Code", "Required", kS3R20E2, {}}, {}},
    {6, {"E", "Claim Status Code", "Required", kS3R20E6, {}}, {}},
};

constexpr DictionaryElement kS3R21Elements[] = {
    {1, {"E", "Claim Adjustment Group Code", "Required", kS3R21E1, {}}, {}},
};

// Rows 22 and 24 of slot 3 are both NM1 segments, yet element 8 takes a different list in each.
// "MI" is known here and not in row 24, so the caller must pick the right row and cannot go by the
// segment tag.
constexpr DictionaryElement kS3R22Elements[] = {
    {8, {"E", "Code", "Required", kS3R22E8, {}}, {}},
};

// "XX" and "FI" are found through this row but not through row 22, the other NM1 of the slot.
constexpr DictionaryElement kS3R24Elements[] = {
    {8, {"E", "Code", "Required", kS3R24E8, {}}, {}},
};

constexpr DictionaryElement kS4R1Elements[] = {
    {1, {"E", "", "", {}, "837"}, {}},
};

constexpr DictionaryElement kS5R1Elements[] = {
    {1, {"E", "", "", {}, "271"}, {}},
};

// The same code can mean different things from one element to the next, so each list stays bound
// to its element number: "MC" is "Managed Care" in element 1 and "Medicaid" in element 4. Elements
// 5, 6, 8 and 9 are not listed and give null.
constexpr DictionaryElement kS5R24Elements[] = {
    {1, {"E", "Eligibility or Benefit", "Required", kS5R24E1, {}}, {}},
    {2, {"E", "Coverage Level Code", "Required", kS5R24E2, {}}, {}},
    {3, {"E", "Service Type Code", "Required", kS5R24E3, {}}, {}},
    {4, {"E", "Insurance Type Code", "Required", kS5R24E4, {}}, {}},
    {7, {"E", "Time Period Qualifier", "Required", kS5R24E7, {}}, {}},
    {10, {"E", "Quantity Qualifier", "Required", kS5R24E10, {}}, {}},
    {11, {"E", "Reference Identification Qualifier", "Required", kS5R24E11, {}}, {}},
    {12, {"E", "Reference Identification Qualifier", "Required", kS5R24E12, {}}, {}},
};

constexpr DictionaryElement kS7R1Elements[] = {
    {1, {"E", "", "", {}, "837"}, {}},
};

// A composite like element 5 of the CLM row: the element's own entry is empty, and the codes are
// reached with component 3, so dictionary_entry(7, 14, 1, 3) finds the list in which "1P" is
// "Provider".
constexpr DictionaryElement kS7R14Elements[] = {
    {1, {}, kS7R14E1Components},
};

// The first field is the row number callers use, so a segment may be added anywhere in the array
// provided its number is unique; with a duplicate, the first one listed would win. The last number
// is the count of element places, which bounds element lookups. Rows 2 to 5 list no elements, so
// they answer their place count and nothing more. REF stands in rows 3 and 111, and NM1 in rows 4
// and 13, so a tag does not identify a row.
constexpr DictionarySegment kSlot2[] = {
    {1, "ST", "Tranasction Set Header", "Header", "005", "-", "Manditory", "1", 2, kS2R1Elements},
    {2,
     "BHT",
     "Beginning of Hierarchical Transaction",
     "Header",
     "010",
     "-",
     "Manditory",
     "1",
     6,
     {}},
    {3, "REF", "Transmission Type Identification", "Header", "015", "-", "Optional", "3", 4, {}},
    {4, "NM1", "Submitter Name", "Header", "020", "1000A", "Optional", "10", 11, {}},
    {5, "N2", "Submitter Name", "Header", "020", "1000A", "Optional", "10", 11, {}},
    {13, "NM1", "Billing provider", "Detail", "005", "2000", "Opional", "1", 9, kS2R13Elements},
    {25, "SBR", "Subscriber Information", "Detail", "005", "2000", "Opional", "1", 9,
     kS2R25Elements},
    {47, "PAT", "Patient Information", "Detail", "007", "2000", "Opional", "1", 9, kS2R47Elements},
    {55, "CLM", "Claim Information", "Detail", "130", "2300", "Opional", "100", 20, kS2R55Elements},
    {111, "REF", "Refering Source ID Type", "Detail", "130", "2300", "Opional", "100", 20,
     kS2R111Elements},
};

// The list begins at row 2: row 1 lies within the slot's 25 rows, but looking it up gives null.
// The place count can be far above the listed elements, as with the 100 places of BPR, of which
// four are described.
constexpr DictionarySegment kSlot3[] = {
    {2, "BPR", "FINANCIAL INFORMATION", "Detail", "020", "0000", "Required", "1", 100,
     kS3R2Elements},
    {13, "N1", "Payee ", "Detail", "010", "2100", "Required", "999", 3, kS3R13Elements},
    {16, "REF", "Payee ", "Detail", "010", "2100", "Required", "999", 3, kS3R16Elements},
    {20, "CLP", "CLAIM PAYMENT INFORMATION", "Detail", "010", "2100", "Required", "999", 13,
     kS3R20Elements},
    {21, "CAS", "CLAIM ADJUSTMENT INFORMATION", "Detail", "010", "2100", "Required", "99", 19,
     kS3R21Elements},
    {22, "NM1", "Subscriber", "Detail", "010", "2100", "Required", "1", 10, kS3R22Elements},
    {24, "NM1", "Service Provider", "Detail", "010", "2100", "Required", "1", 10, kS3R24Elements},
};

// Two of the slot's 20 rows are described. Rows 3 to 20 pass the range check and then fail the
// search.
constexpr DictionarySegment kSlot4[] = {
    {1, "ST", "Tranasction Set Header", "Header", "005", "-", "Manditory", "1", 2, kS4R1Elements},
    {2,
     "BHT",
     "Beginning of Hierarchical Transaction",
     "Header",
     "010",
     "-",
     "Manditory",
     "1",
     6,
     {}},
};

// Row 24 declares 12 places and lists element 12, so its place count cannot be lowered without
// losing that entry.
constexpr DictionarySegment kSlot5[] = {
    {1, "ST", "Tranasction Set Header", "Header", "005", "-", "Manditory", "1", 2, kS5R1Elements},
    {2,
     "BHT",
     "Beginning of Hierarchical Transaction",
     "Header",
     "010",
     "-",
     "Manditory",
     "1",
     6,
     {}},
    {24, "EB", "Benefit", "Header", "000", "-", "Manditory", "1", 12, kS5R24Elements},
};

// Row 14 is the second item here, which again shows that the row number, not the position in the
// array, is the key.
constexpr DictionarySegment kSlot7[] = {
    {1, "ST", "Tranasction Set Header", "Header", "005", "-", "Manditory", "1", 2, kS7R1Elements},
    {14, "STC", "Claim Level Status Information", "Detail", "100", "2200D", "Manditory", "1", 12,
     kS7R14Elements},
};

// The position is the slot number less one, so the order is fixed: inserting or removing an entry
// renumbers the slots after it. kDictionarySlots must not exceed the seven entries, since it is
// the bound checked before indexing. Each row count must be at least the highest row listed in its
// slot, or that row can no longer be reached; slot 2, for example, needs at least 111 and has 120.
constexpr DictionarySlot kSlots[] = {
    {1, {}}, {120, kSlot2}, {25, kSlot3}, {20, kSlot4}, {63, kSlot5}, {20, {}}, {200, kSlot7},
};

}  // namespace

// Also acts as the slot check for the other lookups, because a slot out of range has zero rows.
int dictionary_row_count(int slot) {
    // Slots count from 1, so 0 and negative numbers are rejected together with those past the
    // last. Without this test the next line would read outside kSlots.
    if (slot < 1 || slot > kDictionarySlots) return 0;
    return kSlots[slot - 1].rows;
}

// Finds a segment by its row number with a linear scan. The pointer leads into the constant
// tables, so the caller neither frees it nor has to copy the segment. Null means a bad slot, a row
// outside the slot, or a row inside it that is not listed; the caller cannot tell these apart.
const DictionarySegment* dictionary_segment(int slot, int row) {
    // This one test covers the slot too: a bad slot has a row count of 0, so a row of 1 or more is
    // already too large and kSlots is not indexed below. For slot 3, row 25 passes and row 26 is
    // refused.
    if (row < 1 || row > dictionary_row_count(slot)) return nullptr;
    // The loop variable must stay a reference, since its address is returned; a copy would be gone
    // once the loop moved on.
    for (const DictionarySegment& segment : kSlots[slot - 1].segments)
        if (segment.row == row) return &segment;
    // Reached for a row within the count that has no description, such as row 6 of slot 2.
    return nullptr;
}

// Resolves slot and row first, then the element, then the component if one is asked for. Component
// 0 means the element as a whole. The result may be an entry with nothing filled in, as for a
// composite element, so non-null alone does not mean there are codes or a fixed value; ZKX12
// therefore also checks the kind.
const DictionaryEntry* dictionary_entry(int slot, int row, int element, int component) {
    const DictionarySegment* segment = dictionary_segment(slot, row);
    // The null test has to come first, as the place count is read through the pointer. Element 0
    // is refused here because it has no entry; ZKX12 deals with it earlier as a question about the
    // segment.
    if (segment == nullptr || element < 1 || element > segment->element_places) return nullptr;
    // Passing the range check does not mean the element is listed: row 25 of slot 2 has nine
    // places and entries for 1, 2 and 9.
    for (const DictionaryElement& place : segment->elements) {
        if (place.number != element) continue;
        // For a composite this hands back the element's own empty entry rather than that of its
        // first component.
        if (component == 0) return &place.entry;
        // A simple element has no components, so the loop does not run and any component number
        // other than 0 ends in null. For example, SBR element 1 of slot 2 gives its entry for
        // component 0 and null for component 1.
        for (const DictionaryComponent& part : place.components)
            if (part.number == component) return &part.entry;
        // The element was found but not the component. Falling back to the element's entry here
        // would give a caller values that belong to a different position.
        return nullptr;
    }
    return nullptr;
}

// One entry point for several questions. Row 0 asks about the slot, element 0 about the segment,
// and anything else about an element or component. Query 1 asks for a size or whether an entry is
// listed, 2 for the number of permitted values, and 3 for the values themselves. The slot comes
// fourth here but first in dictionary_entry; as all are int, swapped arguments still compile.
// ZKX12(25, 1, 0, 2, 2) asks about SBR element 1 of slot 2 and answers 3, for P, S and T.
DictionaryAnswer ZKX12(int row, int element, int component, int slot, int query) {
    DictionaryAnswer answer;
    // Query 1 is marked present whatever follows, even for an unknown slot or row, so its result
    // must be judged by the number and not by this flag.
    if (query == 1) answer.present = true;
    // Must be tested before the element, since a question about the slot ignores element and
    // component whatever they hold.
    if (row == 0) {
        // ZKX12(0, 0, 0, 2, 1) gives 120, the row count of slot 2. A slot out of range gives 0.
        if (query == 1) answer.number = dictionary_row_count(slot);
        return answer;
    }
    // With a row but no element, the question is about the segment, and the component is ignored.
    if (element == 0) {
        const DictionarySegment* segment = dictionary_segment(slot, row);
        // ZKX12(25, 0, 0, 2, 1) gives 9, the places of the SBR row. For a row that is not listed
        // the number is left as the answer was created, though present is already set.
        if (query == 1 && segment != nullptr) answer.number = segment->element_places;
        return answer;
    }
    const DictionaryEntry* entry = dictionary_entry(slot, row, element, component);
    // Listed needs both an entry and the kind "E". The second test keeps out the empty entry of a
    // composite element, so CLM element 5 counts as listed with component 1 and not with component
    // 0. The null test must stay on the left.
    bool listed = entry != nullptr && entry->kind == "E";
    if (query == 1) {
        // Here the number is a yes or no, not a count: an element with 23 codes still answers 1.
        // Query 2 gives the count.
        answer.number = listed ? 1 : 0;
    } else if (listed && !entry->fixed_value.empty()) {
        // The fixed value is tried before the code list, so it would win if an entry ever had
        // both; none of the tables above does.
        answer.present = query == 2 || query == 3;
        // A fixed value counts as one permitted value. The number is set for query 3 as well,
        // unlike the code list branch, which sets it for query 2 alone.
        answer.number = 1;
        // ZKX12(1, 1, 0, 5, 3) gives "271" this way, and its list of codes stays unfilled. A
        // caller using query 3 has to look at both fields.
        if (query == 3) answer.fixed_value = entry->fixed_value;
    } else if (listed && !entry->codes.empty()) {
        // Reached when there are codes and no fixed value. An entry that is not listed enters
        // neither branch, so queries 2 and 3 then leave the answer as it was created.
        answer.present = query == 2 || query == 3;
        if (query == 2) answer.number = static_cast<long>(entry->codes.size());
        // Hands out a view of the table's own array, with no pairs copied. The count comes with
        // the span itself, which is why the number is not set for query 3.
        if (query == 3) answer.codes = entry->codes;
    }
    return answer;
}

// Scans from the front and returns the first pair whose code equals the whole trimmed value.
// Letter case counts, and a partial match does not: "1" finds neither "10" nor "13". The lists
// need not be sorted, and the result points into the caller's list, so it lasts as long as that
// list's storage does.
const CodePair* find_code(std::span<const CodePair> list, std::string_view value) {
    // The value alone is trimmed, so the codes in a list must be stored without padding or they
    // can never match.
    value = trim(value);
    // An element left blank has no meaning to look up. Stopping here also keeps it from matching
    // if a list should ever hold an empty code.
    if (value.empty()) return nullptr;
    for (const CodePair& pair : list)
        if (pair.code == value) return &pair;
    // Null covers an unknown code as well as an empty list, such as that of an element with a
    // fixed value.
    return nullptr;
}

// Joins dictionary_entry and find_code to turn a value found in a segment into its text: slot 2,
// row 25, element 9, component 0 with "MB" gives "Medicare Part B". For a composite the component
// must be named: slot 2, row 55, element 5, component 1 with "21" gives "Inpatient". Some codes in
// the STC list have the code itself as their text, so "1R" comes back as "1R".
std::string_view dictionary_description(int slot, int row, int element, int component,
                                        std::string_view value) {
    const DictionaryEntry* entry = dictionary_entry(slot, row, element, component);
    // A position without an entry gives an empty text rather than an error, so a caller can pass
    // any element of a segment without checking first.
    if (entry == nullptr) return {};
    // The kind is not checked here as it is in ZKX12. An entry without codes simply has an empty
    // list, and the search then finds nothing.
    const CodePair* pair = find_code(entry->codes, value);
    // An empty result may mean an unlisted position, a position without codes, a blank value or an
    // unknown code. A caller who must tell these apart should use dictionary_entry and find_code
    // directly.
    return pair ? pair->description : std::string_view{};
}

}  // namespace zk
